#pragma once
// The preferences store in an SQLite file: table prefs(key TEXT PRIMARY KEY, kind TEXT, value),
// kind "int", "float" or "string". Every Set outside a batch is its own committed transaction, so
// progress survives a crash right after it; the Sets of a batch commit together. When the file
// cannot be written the store goes on in memory (saveProblem() says why). Not thread-safe: the
// game uses it from the main thread only.
#include "platform/storage/PrefsStore.h"

#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace fx {

class SqlitePrefs : public PrefsStore {
  public:
    /// Opens the store at `path`, creating it when absent. A file that is not a valid store (not
    /// SQLite, corrupt, another schema) is renamed to `<path>.corrupt-<unix-time>` (with a `-N`
    /// suffix if that name is taken), logged, and replaced by a fresh store. Returns nullptr only
    /// when no store can be made at the path (unwritable folder, file locked by another process);
    /// the caller then plays on from defaults in memory. A store that opens and reads but cannot
    /// be written (a read-only file or folder, a full disk) is returned in memory mode: its values
    /// are read once, and play goes on from memory.
    static std::unique_ptr<SqlitePrefs> Open(const std::string& path);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    /// The file this store writes.
    const std::string& path() const { return path_; }

    Kind KindOf(const std::string& key) const override;
    std::vector<std::string> Keys() const override;
    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::string saveProblem() const override { return saveProblem_; }
    void BeginBatch() override;
    void EndBatch() override;

  protected:
    Value Read(const std::string& key) const override;

  private:
    SqlitePrefs(std::string path, sqlite3* db);
    /// Prepares the statements; false when the database refuses them.
    bool Prepare();
    /// Whether the file takes a write: a row written and rolled back. Empty when it does, else why.
    std::string ProbeWrite();
    /// One write (a value, or kind None for a delete) to the file, or to memory once in memory mode.
    void Write(const std::string& key, const Value& v);
    /// Runs a bound write statement to completion and resets it; the error text, empty on success.
    std::string Step(sqlite3_stmt* stmt);
    /// Runs one SQL text; the error text, empty on success.
    std::string Exec(const char* sql);
    /// From now on the store lives in memory, starting from what the file holds; logs once.
    void SwitchToMemory(const std::string& why);
    /// Reads one row from the file.
    Value ReadFile(const std::string& key) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;

    // Memory mode: the values, once the file has refused a write.
    bool inMemory_ = false;
    std::map<std::string, Value> memory_;
    std::string saveProblem_;

    // The open batch: its depth, its writes in order (replayed in memory if the commit fails), and
    // whether one of them already failed.
    int batchDepth_ = 0;
    std::vector<std::pair<std::string, Value>> batch_;
    std::string batchError_;
};

} // namespace fx
