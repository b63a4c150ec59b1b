#pragma once
// The preferences store: the game's only saved progress, a flat map of keys to one int, float or
// string each. Every Set is seen by the next read at once and reaches the saved file with the
// frame it was made in: the host ends each frame with EndFrame, which commits that frame's writes
// together (so the keys that one game event changes, inside a PrefsBatch, are never split).
#include <string>
#include <vector>

namespace fx {

class PrefsStore {
  public:
    /// The kind a key is stored with; None when the key is absent.
    enum class Kind { None, Int, Float, String };

    virtual ~PrefsStore() = default;

    /// True when the key is stored, whatever its kind.
    bool HasKey(const std::string& key) const { return KindOf(key) != Kind::None; }
    /// True when the key is stored with exactly that kind.
    bool HasKeyOfKind(const std::string& key, Kind kind) const { return KindOf(key) == kind; }
    /// The kind the key is stored with.
    virtual Kind KindOf(const std::string& key) const = 0;
    /// Every stored key, sorted.
    virtual std::vector<std::string> Keys() const = 0;

    /// The stored int, or `def` when absent or stored with another kind (logged once per read).
    int GetInt(const std::string& key, int def = 0) const;
    /// The stored float, or `def` when absent or stored with another kind (an int is not a float).
    float GetFloat(const std::string& key, float def = 0.0f) const;
    /// The stored string, or `def` when absent or stored with another kind.
    std::string GetString(const std::string& key, const std::string& def = "") const;

    /// Stores the value under the key (replacing any kind); it is committed with the frame.
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    /// Removes the key (nothing happens when it is absent).
    virtual void DeleteKey(const std::string& key) = 0;

    /// Empty while every write reaches the saved file. Otherwise the reason progress is kept in
    /// memory only (the file cannot be opened, read or written): play goes on from memory, and the
    /// start screen says that progress will not be kept.
    virtual std::string saveProblem() const { return {}; }

    /// Batches (use PrefsBatch): the Sets between the outermost Begin and its End reach the file in
    /// one transaction, so a crash keeps all of them or none. Reads inside see the new values.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}

    /// The end of a frame (the host calls it after each): the frame's writes are committed
    /// together, one transaction, without the frame waiting for the disk.
    virtual void EndFrame() {}
    /// Waits until every write handed over so far is in the file, or has failed (then
    /// saveProblem() says why). For the end of the game and for tests; never in a frame.
    virtual void Flush() {}

    /// "int", "float", "string" or "none": the kind column of the file.
    static const char* KindName(Kind kind);
    /// The kind for a kind-column text; None for anything unknown.
    static Kind KindFromName(const std::string& name);

  protected:
    /// A stored value: the kind, and the value in the member of that kind.
    struct Value {
        Kind kind = Kind::None;
        long long i = 0;
        double f = 0.0;
        std::string s;
    };
    /// Reads one key; kind None when absent.
    virtual Value Read(const std::string& key) const = 0;

  private:
    /// Reads the key and logs when it is stored with a kind other than `want`.
    Value ReadAs(const std::string& key, Kind want) const;
};

/// The writes of one game event, together: every Set made on the store while this lives is
/// committed in one transaction when it goes out of scope. Batches nest (the outermost commits);
/// a null store is allowed (a bare test scene has none).
class PrefsBatch {
  public:
    explicit PrefsBatch(PrefsStore* store) : store_(store) {
        if (store_) store_->BeginBatch();
    }
    ~PrefsBatch() {
        if (store_) store_->EndBatch();
    }
    PrefsBatch(const PrefsBatch&) = delete;
    PrefsBatch& operator=(const PrefsBatch&) = delete;

  private:
    PrefsStore* store_;
};

} // namespace fx
