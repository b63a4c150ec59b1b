#pragma once
// The preferences store in an SQLite file: table prefs(key TEXT PRIMARY KEY, kind TEXT, value),
// kind "int", "float" or "string". The file is read whole when it opens; from then on reads come
// from memory and the frame never waits on the disk: the writes of a frame are handed over at its
// end (EndFrame) and committed together, in one transaction, by a writer thread of the store's own
// (in the browser build, which has no threads, in place). The file is kept in WAL mode with
// synchronous NORMAL: a commit is a write into the log, with no sync, so a killed process loses
// nothing committed (only a power cut can take the last commits, never a half of one); the log is
// synced when it is copied back into the file, on the writer thread. The writer looks for work
// every 20 ms (frames do not wake it, and it never sleeps on the lock the frame takes), so a frame's writes are committed within about that of its
// end; a kill in between loses what was not committed yet, never a part of it. A store locked by another
// process is not waited for: the writer tries again later and keeps every write until it is in.
// When the file cannot be written the store goes on in memory (saveProblem() says why). The game
// uses it from the main thread only.
#include "platform/storage/PrefsStore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fx {

class SqlitePrefs : public PrefsStore {
  public:
    /// Opens the store at `path`, creating it when absent. A file that is not a valid store (not
    /// SQLite, corrupt, another schema) is renamed to `<path>.corrupt-<unix-time>` (with a `-N`
    /// suffix if that name is taken), logged, and replaced by a fresh store. Returns nullptr only
    /// when no store can be made at the path (unwritable folder, file that cannot be read because
    /// another process holds it); the caller then plays on from defaults in memory. A store that
    /// opens and reads but cannot be written (a read-only file or folder, a full disk) is returned
    /// in memory mode: its values are read once, and play goes on from memory.
    static std::unique_ptr<SqlitePrefs> Open(const std::string& path);
    /// Commits what is left (see Flush) and closes the file.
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
    std::string saveProblem() const override;
    void BeginBatch() override { ++batchDepth_; }
    void EndBatch() override;
    void EndFrame() override;
    void Flush() override;

    /// Commits made in the file so far (each frame's writes count once; frames handed over while
    /// the file was locked count once together).
    std::uint64_t commits() const;

  protected:
    Value Read(const std::string& key) const override;

  private:
    using Writes = std::vector<std::pair<std::string, Value>>;
    enum class Outcome { Done, Busy, Failed };

    SqlitePrefs(std::string path, sqlite3* db);
    /// A store that cannot be read the usual way (`db` failed its check) read once more, into
    /// memory only; nullptr when that fails too (`db` is closed either way).
    static std::unique_ptr<SqlitePrefs> ReadOnlyFromMemory(const std::string& path, sqlite3*& db);
    /// Reads every row of the file into memory; false when the file cannot be read.
    bool Load(std::string& why);
    /// Whether the file takes a write: a row written and rolled back, without waiting for a lock
    /// held elsewhere (that is no fault of the file: the writer waits for it later). Empty when it
    /// does or is only locked, else why.
    std::string ProbeWrite();
    /// The journal and sync settings; tried again before each commit until the file has taken them.
    void Configure();
    /// Commits writes in one transaction (writer side).
    Outcome Commit(const Writes& writes, std::string& error);
    /// Runs one SQL text; the SQLite code, with the error text in `error`.
    int Exec(const char* sql, std::string& error);
    /// Hands the pending writes over to be committed (nothing when there are none). Without
    /// `wait`, only when the queue is free at once (the frame never waits for the writer).
    void HandOver(bool wait);
    /// The writer thread: commits what is handed over, in order, retrying a locked file.
    void WriterLoop();
    /// Takes the queue's lock (the writer without ever sleeping on it).
    static void LockQueue(std::unique_lock<std::mutex>& lock);
    /// Commits everything queued once (in place, or the writer's one round); false when busy.
    bool CommitQueued(std::unique_lock<std::mutex>& lock);
    /// From now on the store lives in memory only; logs once. Call with mutex_ held.
    void SwitchToMemoryLocked(const std::string& why);

    std::string path_;
    sqlite3* db_ = nullptr; // the writer's once the store is open
    bool configured_ = false;
#ifndef __EMSCRIPTEN__
    int walTries_ = 0;
#endif

    // Main thread: every value, and the writes of the frame under way.
    std::map<std::string, Value> values_;
    Writes pending_;
    int batchDepth_ = 0;

    // Shared with the writer, under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable idle_; // the queue has gone into the file (or could not)
    Writes queue_;                 // handed over, not yet committed, in order
    std::uint64_t handed_ = 0;     // hand-overs so far
    std::uint64_t settled_ = 0;    // hand-overs committed (or dropped in memory mode)
    std::uint64_t commits_ = 0;
    bool inMemory_ = false;
    bool stop_ = false;
    std::string saveProblem_;
    std::atomic<bool> hasProblem_{false}; // saveProblem_ is set (read without the lock)
    std::thread writer_;
};

} // namespace fx
