#include "platform/storage/SqlitePrefs.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include "platform/core/SharedLibrary.h"
#endif

namespace fx {

namespace {

namespace fs = std::filesystem;

// SQLite's API. On the desktop the library is opened at the first store (the simulator and the
// tests mostly play from memory), which spares those starts of the game its loading; the browser
// build links it.
// clang-format off
#define FX_SQLITE_FUNCTIONS(X)                                                                                 \
    X(bind_double) X(bind_int64) X(bind_text) X(busy_timeout) X(clear_bindings) X(close) X(column_bytes)     \
    X(column_double) X(column_int) X(column_int64) X(column_text) X(column_type) X(errmsg) X(errstr)            \
    X(exec) X(finalize) X(free) X(get_autocommit) X(open_v2) X(prepare_v2) X(reset) X(step)
// clang-format on

struct SqliteApi {
    std::string error; // why it is not available
#define FX_SQLITE_FIELD(name) decltype(&sqlite3_##name) name = nullptr;
    FX_SQLITE_FUNCTIONS(FX_SQLITE_FIELD)
#undef FX_SQLITE_FIELD
    bool loaded() const {
        return error.empty();
    }
};

#ifdef __EMSCRIPTEN__
SqliteApi Linked() {
    SqliteApi a;
#define FX_SQLITE_LINKED(name) a.name = &sqlite3_##name;
    FX_SQLITE_FUNCTIONS(FX_SQLITE_LINKED)
#undef FX_SQLITE_LINKED
    return a;
}

const SqliteApi& Sql() {
    static const SqliteApi api = Linked();
    return api;
}
#else
const SqliteApi& Sql() {
    static std::once_flag once;
    static SqliteApi api;
    std::call_once(once, [] {
        // The library the game was built against (its soname), kept open for the process.
        void* lib = OpenSharedLibrary("libsqlite3.so.0", "SQLite", api.error);
        if (!lib) return;
        SqliteApi a;
        bool ok = true;
#define FX_SQLITE_BIND(name) ok = ok && BindSymbol(lib, "sqlite3_" #name, a.name);
        FX_SQLITE_FUNCTIONS(FX_SQLITE_BIND)
#undef FX_SQLITE_BIND
        if (!ok) {
            api.error = "the SQLite library lacks a function it should have";
            return;
        }
        api = a;
    });
    return api;
}
#endif

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT, value)";
// Milliseconds a statement waits for another connection's lock before it gives up: at the start,
// reading (only a writer in the middle of its commit holds readers back, and not for long; the
// write probe at the start does not wait at all), and on the writer thread, whose wait holds no
// frame. A commit that still finds the file locked is tried again kRetryFirst later, doubling up
// to kRetryMost.
constexpr int kOpenBusyMs = 200;
constexpr int kWriterBusyMs = 100;
constexpr auto kRetryFirst = std::chrono::milliseconds(20);
constexpr auto kRetryMost = std::chrono::milliseconds(1000);
// How often the writer looks for frames' writes: at most this long from a frame's end to its commit.
constexpr auto kWriterPoll = std::chrono::milliseconds(20);
// At the end of the game a file locked elsewhere is waited for this long, then given up (logged).
constexpr auto kEndWait = std::chrono::seconds(3);

// Commits that try to switch a file to WAL before it is left in its own journal mode.
constexpr int kWalTries = 50;

bool IsBusy(int rc) {
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

enum class Check { Ok, Empty, Invalid, Unavailable };

/// Whether an open database is a prefs store: readable pages, and a prefs table with exactly the
/// columns key (primary key), kind, value. Empty means a valid database with no tables at all.
Check CheckStore(sqlite3* db, std::string& reason) {
    sqlite3_stmt* st = nullptr;
    int rc = Sql().prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = Sql().step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = Sql().column_text(st, 0);
            std::string result = text ? reinterpret_cast<const char*>(text) : "";
            if (result != "ok") {
                Sql().finalize(st);
                reason = "integrity check: " + result;
                return Check::Invalid;
            }
            rc = SQLITE_OK;
        }
    }
    Sql().finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        reason = Sql().errstr(rc);
        // A lock held by another process or a permission problem says nothing about the file.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM ||
            rc == SQLITE_READONLY || rc == SQLITE_IOERR)
            return Check::Unavailable;
        return Check::Invalid;
    }

    rc = Sql().prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    long long tables = -1;
    if (rc == SQLITE_OK && Sql().step(st) == SQLITE_ROW) tables = Sql().column_int64(st, 0);
    Sql().finalize(st);
    if (tables < 0) {
        reason = Sql().errmsg(db);
        return Check::Invalid;
    }
    if (tables == 0) return Check::Empty;

    // Columns in order: (name, primary-key position).
    const std::pair<const char*, int> want[] = {{"key", 1}, {"kind", 0}, {"value", 0}};
    rc = Sql().prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &st,
                          nullptr);
    size_t n = 0;
    bool match = rc == SQLITE_OK;
    while (match && Sql().step(st) == SQLITE_ROW) {
        const unsigned char* name = Sql().column_text(st, 0);
        int pk = Sql().column_int(st, 1);
        match = n < std::size(want) && name &&
                std::string(reinterpret_cast<const char*>(name)) == want[n].first && pk == want[n].second;
        ++n;
    }
    Sql().finalize(st);
    if (!match || n != std::size(want)) {
        reason = "no table prefs(key TEXT PRIMARY KEY, kind TEXT, value)";
        return Check::Invalid;
    }
    return Check::Ok;
}

/// Renames `path` (and any journal beside it) to the first free `<path>.corrupt-<unix-time>[-N]`.
bool MoveAside(const std::string& path, std::string& moved) {
    std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    moved = base;
    for (int n = 1; fs::exists(moved, ec) && n < 1000; ++n)
        moved = base + "-" + std::to_string(n);
    fs::rename(path, moved, ec);
    if (ec) return false;
    // A leftover journal would otherwise be replayed into the fresh store.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, moved + suffix, ec);
    }
    return true;
}

sqlite3* OpenDb(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (Sql().open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        Sql().close(db);
        return nullptr;
    }
    Sql().busy_timeout(db, kOpenBusyMs);
    return db;
}

} // namespace

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
    if (!Sql().loaded()) {
        LogWarning("prefs: " + Sql().error);
        return nullptr;
    }
    std::error_code ec;
    sqlite3* db = nullptr;
    if (fs::exists(path, ec)) {
        db = OpenDb(path, SQLITE_OPEN_READWRITE);
        std::string reason = "cannot open";
        Check check = db ? CheckStore(db, reason) : Check::Unavailable;
        const bool locked = reason == Sql().errstr(SQLITE_BUSY) || reason == Sql().errstr(SQLITE_LOCKED);
        if (check == Check::Unavailable && db && !locked)
            if (auto store = ReadOnlyFromMemory(path, db)) return store;
        if (check == Check::Empty) {
            char* err = nullptr;
            if (Sql().exec(db, kCreateTable, nullptr, nullptr, &err) != SQLITE_OK) {
                LogWarning("prefs: cannot create the table in " + path + ": " + (err ? err : "?"));
                Sql().free(err);
                Sql().close(db);
                return nullptr;
            }
        } else if (check != Check::Ok) {
            Sql().close(db);
            db = nullptr;
            if (check == Check::Unavailable) {
                LogWarning("prefs: cannot use " + path + " (" + reason + "): playing from defaults");
                return nullptr;
            }
            std::string moved;
            if (!MoveAside(path, moved)) {
                LogWarning("prefs: " + path + " is not a valid store (" + reason +
                           ") and cannot be moved aside");
                return nullptr;
            }
            LogWarning("prefs: " + path + " is not a valid store (" + reason + "): moved to " + moved +
                       ", starting from defaults");
        }
    }
    if (!db) {
        db = OpenDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        char* err = nullptr;
        if (!db || Sql().exec(db, kCreateTable, nullptr, nullptr, &err) != SQLITE_OK) {
            LogWarning("prefs: cannot create " + path + ": " +
                       (err  ? err
                        : db ? Sql().errmsg(db)
                             : "cannot open"));
            Sql().free(err);
            Sql().close(db);
            return nullptr;
        }
    }
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(path, db));
    std::string why;
    if (!store->Load(why)) {
        LogWarning("prefs: cannot read " + path + " (" + why + "): playing from defaults");
        return nullptr;
    }
    // Readable but perhaps not writable (read-only file or folder, full disk): then play goes on
    // from memory.
    if (std::string error = store->ProbeWrite(); !error.empty()) {
        std::lock_guard<std::mutex> lock(store->mutex_);
        store->SwitchToMemoryLocked(error);
    } else {
        store->Configure();
    }
    Sql().busy_timeout(db, kWriterBusyMs);
#ifndef __EMSCRIPTEN__
    // From here on the connection is the writer's alone.
    store->writer_ = std::thread([s = store.get()] { s->WriterLoop(); });
#endif
    return store;
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::ReadOnlyFromMemory(const std::string& path, sqlite3*& db) {
    // A store in WAL mode is read through a shared-memory index in a file beside it; where that
    // file cannot be made (a full disk, a read-only folder) the store is still read, with the index
    // in this connection's own memory (the exclusive locking mode), and play goes on from memory.
    Sql().close(db);
    db = OpenDb(path, SQLITE_OPEN_READWRITE);
    if (!db) db = OpenDb(path, SQLITE_OPEN_READONLY);
    std::string why = "cannot open";
    if (!db) return nullptr;
    Sql().exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    const Check check = CheckStore(db, why);
    if (check != Check::Ok) return nullptr;
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(path, db));
    db = nullptr;
    if (!store->Load(why)) return nullptr;
    std::string error = store->ProbeWrite();
    Sql().close(store->db_); // nothing more is written: the file's lock goes now
    store->db_ = nullptr;
    std::lock_guard<std::mutex> lock(store->mutex_);
    store->SwitchToMemoryLocked(error.empty() ? "its index cannot be made beside it" : error);
    return store;
}

SqlitePrefs::SqlitePrefs(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SqlitePrefs::~SqlitePrefs() {
    HandOver(true);
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stop_ = true;
#ifdef __EMSCRIPTEN__
        CommitQueued(lock);
#endif
    }
    if (writer_.joinable()) writer_.join();
    Sql().close(db_);
}

bool SqlitePrefs::Load(std::string& why) {
    sqlite3_stmt* st = nullptr;
    if (Sql().prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        why = Sql().errmsg(db_);
        return false;
    }
    int rc = SQLITE_OK;
    while ((rc = Sql().step(st)) == SQLITE_ROW) {
        const unsigned char* k = Sql().column_text(st, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "",
                        static_cast<std::size_t>(Sql().column_bytes(st, 0)));
        const unsigned char* kindText = Sql().column_text(st, 1);
        const Kind kind = KindFromName(kindText ? reinterpret_cast<const char*>(kindText) : "");
        if (kind == Kind::None) continue; // not a value of the game's (the write probe's kind "none")
        const int type = Sql().column_type(st, 2);
        // The value column has no type: SQLite keeps what was bound. A value whose storage does
        // not fit its kind was written by something else; it reads as absent.
        const bool fits = (kind == Kind::Int && type == SQLITE_INTEGER) ||
                          (kind == Kind::Float && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) ||
                          (kind == Kind::String && type == SQLITE_TEXT);
        if (!fits) {
            LogWarning("prefs: key \"" + key + "\" has an unreadable value: treated as absent");
            continue;
        }
        Value v;
        v.kind = kind;
        if (kind == Kind::Int) v.i = Sql().column_int64(st, 2);
        if (kind == Kind::Float) v.f = Sql().column_double(st, 2);
        if (kind == Kind::String) {
            const unsigned char* text = Sql().column_text(st, 2);
            v.s.assign(text ? reinterpret_cast<const char*>(text) : "",
                       static_cast<std::size_t>(Sql().column_bytes(st, 2)));
        }
        values_[key] = std::move(v);
    }
    if (rc != SQLITE_DONE) why = Sql().errmsg(db_);
    Sql().finalize(st);
    return rc == SQLITE_DONE;
}

PrefsStore::Value SqlitePrefs::Read(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? Value{} : it->second;
}

PrefsStore::Kind SqlitePrefs::KindOf(const std::string& key) const {
    return Read(key).kind;
}

std::vector<std::string> SqlitePrefs::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_)
        keys.push_back(key);
    return keys;
}

std::string SqlitePrefs::saveProblem() const {
    // Asked every frame (the start screen's notice): no lock while there is nothing to say.
    if (!hasProblem_.load(std::memory_order_acquire)) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    return saveProblem_;
}

std::uint64_t SqlitePrefs::commits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commits_;
}

int SqlitePrefs::Exec(const char* sql, std::string& error) {
    char* err = nullptr;
    const int rc = Sql().exec(db_, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) error = err ? err : Sql().errmsg(db_);
    Sql().free(err);
    return rc;
}

std::string SqlitePrefs::ProbeWrite() {
    // A row written inside a transaction that is rolled back: the journal and the page write both
    // happen, and nothing of it stays in the file (a crash in between is rolled back on open). A
    // lock held by another process is not waited for here: the writer waits for it, off the frame.
    Sql().busy_timeout(db_, 0);
    std::string error, ignored;
    const int rc = Exec("BEGIN IMMEDIATE", error);
    if (IsBusy(rc)) {
        LogWarning("prefs: " + path_ + " is locked by another process: its writes wait until it is free");
        return "";
    }
    if (rc != SQLITE_OK) return error;
    Exec("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('', 'none', NULL)", error);
    Exec("ROLLBACK", ignored);
    return error;
}

void SqlitePrefs::Configure() {
    if (configured_) return;
    std::string error;
    // NORMAL: a commit writes the log and does not sync it; the log is synced when it is copied
    // into the file (a checkpoint, every thousand pages of log, on the writer thread).
    Exec("PRAGMA synchronous=NORMAL", error);
#ifndef __EMSCRIPTEN__
    // The page's files live in memory until they are copied to IndexedDB, and WAL's shared-memory
    // index has nothing to share there: it keeps its rollback journal. Switching needs the file to
    // itself for a moment; while another process holds it SQLite answers with the old mode, and
    // the next commit tries again (a file that never takes it keeps its journal: still safe).
    std::string mode;
    sqlite3_stmt* st = nullptr;
    if (Sql().prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK &&
        Sql().step(st) == SQLITE_ROW) {
        const unsigned char* text = Sql().column_text(st, 0);
        mode = text ? reinterpret_cast<const char*>(text) : "";
    }
    Sql().finalize(st);
    if (mode != "wal" && ++walTries_ < kWalTries) return;
#endif
    configured_ = true;
}

void SqlitePrefs::SetInt(const std::string& key, int value) {
    Value v;
    v.kind = Kind::Int;
    v.i = value;
    values_[key] = v;
    pending_.emplace_back(key, std::move(v));
}

void SqlitePrefs::SetFloat(const std::string& key, float value) {
    Value v;
    v.kind = Kind::Float;
    v.f = value;
    values_[key] = v;
    pending_.emplace_back(key, std::move(v));
}

void SqlitePrefs::SetString(const std::string& key, const std::string& value) {
    Value v;
    v.kind = Kind::String;
    v.s = value;
    values_[key] = v;
    pending_.emplace_back(key, std::move(v));
}

void SqlitePrefs::DeleteKey(const std::string& key) {
    values_.erase(key);
    pending_.emplace_back(key, Value{});
}

void SqlitePrefs::EndBatch() {
    if (batchDepth_ > 0) --batchDepth_;
}

void SqlitePrefs::EndFrame() {
    // A batch is never split: a frame that ends inside one (only a test does that) waits for it.
    if (batchDepth_ > 0) return;
    HandOver(false);
}

void SqlitePrefs::HandOver(bool wait) {
    if (pending_.empty()) return;
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    if (wait) {
        lock.lock();
    } else if (!lock.try_lock()) {
        // The writer holds the queue this very moment (it may have been put off the processor
        // there): the frame does not wait for it, and its writes go with the next frame's, in the
        // same transaction.
        return;
    }
    if (inMemory_) {
        pending_.clear();
        return;
    }
    queue_.insert(queue_.end(), std::make_move_iterator(pending_.begin()),
                  std::make_move_iterator(pending_.end()));
    pending_.clear();
    ++handed_;
#ifdef __EMSCRIPTEN__
    CommitQueued(lock);
#else
    // A frame does not wake the writer: waking a thread is a system call, and one that may hand
    // the processor to the thread woken, the frame waiting until it gets it back (tens of
    // milliseconds on a busy machine). The writer looks at the queue every kWriterPoll instead.
#endif
}

void SqlitePrefs::Flush() {
    if (batchDepth_ == 0) HandOver(true);
    std::unique_lock<std::mutex> lock(mutex_);
#ifdef __EMSCRIPTEN__
    if (settled_ < handed_) CommitQueued(lock);
#else
    const std::uint64_t target = handed_;
    idle_.wait(lock, [&] { return settled_ >= target || inMemory_; });
#endif
}

void SqlitePrefs::LockQueue(std::unique_lock<std::mutex>& lock) {
#ifdef __EMSCRIPTEN__
    lock.lock();
#else
    // The writer never sleeps on the queue's lock: a sleeper would make the frame's unlock a
    // system call (waking it), and the frame would wait for it. The frame holds it for a moment.
    while (!lock.try_lock())
        std::this_thread::yield();
#endif
}

bool SqlitePrefs::CommitQueued(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty() || inMemory_) return true;
    // The file is written without the lock held: the main thread goes on handing over meanwhile.
    const Writes writes = queue_;
    const std::uint64_t upTo = handed_;
    lock.unlock();
    Configure();
    std::string error;
    const Outcome outcome = Commit(writes, error);
    LockQueue(lock);
    if (outcome == Outcome::Busy) return false;
    if (outcome == Outcome::Failed) {
        // Nothing of this commit is in the file: it keeps the values from before it, and memory
        // (which holds everything) takes over.
        LogWarning("prefs: writing " + std::to_string(writes.size()) + " keys together failed: " + error);
        SwitchToMemoryLocked(error);
    } else {
        ++commits_;
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(writes.size()));
        settled_ = upTo;
    }
    idle_.notify_all();
    return true;
}

void SqlitePrefs::WriterLoop() {
    // The writer sleeps with the queue's lock let go and looks for work every kWriterPoll (the end
    // and Flush wait at most that long): a frame's hand-over never has a sleeper to wake.
    std::unique_lock<std::mutex> lock(mutex_, std::defer_lock);
    auto retry = kRetryFirst;
    std::chrono::steady_clock::time_point endBy{};
    for (;;) {
        LockQueue(lock);
        if (queue_.empty() || inMemory_) {
            const bool end = stop_;
            lock.unlock();
            if (end) return;
            std::this_thread::sleep_for(kWriterPoll);
            continue;
        }
        if (CommitQueued(lock)) {
            retry = kRetryFirst;
            lock.unlock();
            continue;
        }
        // Locked by another process: every write stays queued, and the next try comes later
        // (sooner when there is more to write, never more often than kRetryFirst).
        if (stop_) {
            const auto now = std::chrono::steady_clock::now();
            if (endBy == std::chrono::steady_clock::time_point{}) endBy = now + kEndWait;
            if (now >= endBy) {
                LogError("prefs: " + path_ + " stayed locked by another process: the last " +
                         std::to_string(queue_.size()) + " writes are lost");
                queue_.clear();
                settled_ = handed_;
                idle_.notify_all();
                return;
            }
        }
        lock.unlock();
        std::this_thread::sleep_for(retry);
        retry = std::min(retry * 2, std::chrono::duration_cast<std::chrono::milliseconds>(kRetryMost));
    }
}

SqlitePrefs::Outcome SqlitePrefs::Commit(const Writes& writes, std::string& error) {
    int rc = Exec("BEGIN IMMEDIATE", error);
    if (IsBusy(rc)) return Outcome::Busy;
    if (rc != SQLITE_OK) return Outcome::Failed;
    sqlite3_stmt* write = nullptr;
    sqlite3_stmt* erase = nullptr;
    rc = Sql().prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                          &write, nullptr);
    if (rc == SQLITE_OK) rc = Sql().prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase, nullptr);
    // Only the last write of each key counts inside one transaction.
    std::map<std::string, const Value*> last;
    for (const auto& [key, v] : writes)
        last[key] = &v;
    for (auto it = last.begin(); rc == SQLITE_OK && it != last.end(); ++it) {
        const std::string& key = it->first;
        const Value& v = *it->second;
        sqlite3_stmt* st = v.kind == Kind::None ? erase : write;
        Sql().bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (v.kind != Kind::None) {
            Sql().bind_text(st, 2, KindName(v.kind), -1, SQLITE_STATIC);
            if (v.kind == Kind::Int) Sql().bind_int64(st, 3, v.i);
            if (v.kind == Kind::Float) Sql().bind_double(st, 3, v.f);
            if (v.kind == Kind::String)
                Sql().bind_text(st, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
        }
        rc = Sql().step(st);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        if (rc != SQLITE_OK) error = Sql().errmsg(db_);
        Sql().reset(st);
        Sql().clear_bindings(st);
    }
    if (rc != SQLITE_OK && error.empty()) error = Sql().errmsg(db_);
    Sql().finalize(write);
    Sql().finalize(erase);
    if (rc == SQLITE_OK) rc = Exec("COMMIT", error);
    if (rc == SQLITE_OK) return Outcome::Done;
    std::string ignored;
    if (!Sql().get_autocommit(db_)) Exec("ROLLBACK", ignored);
    return IsBusy(rc) ? Outcome::Busy : Outcome::Failed;
}

void SqlitePrefs::SwitchToMemoryLocked(const std::string& why) {
    if (inMemory_) return;
    inMemory_ = true;
    queue_.clear();
    settled_ = handed_;
    saveProblem_ = "cannot write " + path_ + ": " + why;
    hasProblem_.store(true, std::memory_order_release);
    LogError("prefs: " + saveProblem_ + "; progress is kept in memory only and is lost when the game ends");
}

} // namespace fx
