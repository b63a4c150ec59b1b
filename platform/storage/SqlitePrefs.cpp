#include "platform/storage/SqlitePrefs.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <system_error>

namespace fx {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT, value)";
// Milliseconds a statement waits for another connection's lock before it gives up.
constexpr int kBusyTimeoutMs = 2000;

enum class Check { Ok, Empty, Invalid, Unavailable };

/// Whether an open database is a prefs store: readable pages, and a prefs table with exactly the
/// columns key (primary key), kind, value. Empty means a valid database with no tables at all.
Check CheckStore(sqlite3* db, std::string& reason) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            std::string result = text ? reinterpret_cast<const char*>(text) : "";
            if (result != "ok") {
                sqlite3_finalize(st);
                reason = "integrity check: " + result;
                return Check::Invalid;
            }
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        reason = sqlite3_errstr(rc);
        // A lock held by another process or a permission problem says nothing about the file.
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM ||
            rc == SQLITE_READONLY || rc == SQLITE_IOERR)
            return Check::Unavailable;
        return Check::Invalid;
    }

    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    long long tables = -1;
    if (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) tables = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (tables < 0) {
        reason = sqlite3_errmsg(db);
        return Check::Invalid;
    }
    if (tables == 0) return Check::Empty;

    // Columns in order: (name, primary-key position).
    const std::pair<const char*, int> want[] = {{"key", 1}, {"kind", 0}, {"value", 0}};
    rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &st,
                            nullptr);
    size_t n = 0;
    bool match = rc == SQLITE_OK;
    while (match && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(st, 0);
        int pk = sqlite3_column_int(st, 1);
        match = n < std::size(want) && name &&
                std::string(reinterpret_cast<const char*>(name)) == want[n].first && pk == want[n].second;
        ++n;
    }
    sqlite3_finalize(st);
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
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return db;
}

} // namespace

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        sqlite3* db = OpenDb(path, SQLITE_OPEN_READWRITE);
        std::string reason = "cannot open";
        Check check = db ? CheckStore(db, reason) : Check::Unavailable;
        if (check == Check::Ok || check == Check::Empty) {
            char* err = nullptr;
            if (check == Check::Empty &&
                sqlite3_exec(db, kCreateTable, nullptr, nullptr, &err) != SQLITE_OK) {
                LogWarning("prefs: cannot create the table in " + path + ": " + (err ? err : "?"));
                sqlite3_free(err);
                sqlite3_close(db);
                return nullptr;
            }
            std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(path, db));
            if (store->Prepare()) {
                // Readable but perhaps not writable (read-only file or folder, full disk): then
                // the values are read once and play goes on from memory.
                if (std::string why = store->ProbeWrite(); !why.empty()) store->SwitchToMemory(why);
                return store;
            }
            LogWarning("prefs: " + path + " refuses its statements: " + sqlite3_errmsg(db));
            return nullptr;
        }
        sqlite3_close(db);
        if (check == Check::Unavailable) {
            LogWarning("prefs: cannot use " + path + " (" + reason + "): playing from defaults");
            return nullptr;
        }
        std::string moved;
        if (!MoveAside(path, moved)) {
            LogWarning("prefs: " + path + " is not a valid store (" + reason + ") and cannot be moved aside");
            return nullptr;
        }
        LogWarning("prefs: " + path + " is not a valid store (" + reason + "): moved to " + moved +
                   ", starting from defaults");
    }

    sqlite3* db = OpenDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char* err = nullptr;
    if (!db || sqlite3_exec(db, kCreateTable, nullptr, nullptr, &err) != SQLITE_OK) {
        LogWarning("prefs: cannot create " + path + ": " +
                   (err  ? err
                    : db ? sqlite3_errmsg(db)
                         : "cannot open"));
        sqlite3_free(err);
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(path, db));
    if (!store->Prepare()) {
        LogWarning("prefs: " + path + " refuses its statements: " + sqlite3_errmsg(db));
        return nullptr;
    }
    return store;
}

SqlitePrefs::SqlitePrefs(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SqlitePrefs::~SqlitePrefs() {
    for (sqlite3_stmt* st : {read_, write_, delete_, keys_})
        sqlite3_finalize(st);
    sqlite3_close(db_);
}

bool SqlitePrefs::Prepare() {
    return sqlite3_prepare_v2(db_, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &read_, nullptr) ==
               SQLITE_OK &&
           sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                              &write_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &delete_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_,
                              "SELECT key FROM prefs WHERE kind IN ('int', 'float', 'string') ORDER BY key",
                              -1, &keys_, nullptr) == SQLITE_OK;
}

PrefsStore::Value SqlitePrefs::Read(const std::string& key) const {
    if (inMemory_) {
        auto it = memory_.find(key);
        return it == memory_.end() ? Value{} : it->second;
    }
    return ReadFile(key);
}

PrefsStore::Value SqlitePrefs::ReadFile(const std::string& key) const {
    Value v;
    sqlite3_bind_text(read_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(read_);
    if (rc == SQLITE_ROW) {
        const unsigned char* kindText = sqlite3_column_text(read_, 0);
        Kind kind = KindFromName(kindText ? reinterpret_cast<const char*>(kindText) : "");
        int type = sqlite3_column_type(read_, 1);
        // The value column has no type: SQLite keeps what was bound. A value whose storage does
        // not fit its kind was written by something else; it reads as absent.
        bool fits = (kind == Kind::Int && type == SQLITE_INTEGER) ||
                    (kind == Kind::Float && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) ||
                    (kind == Kind::String && type == SQLITE_TEXT);
        if (fits) {
            v.kind = kind;
            if (kind == Kind::Int) v.i = sqlite3_column_int64(read_, 1);
            if (kind == Kind::Float) v.f = sqlite3_column_double(read_, 1);
            if (kind == Kind::String) {
                const unsigned char* s = sqlite3_column_text(read_, 1);
                v.s.assign(s ? reinterpret_cast<const char*>(s) : "", sqlite3_column_bytes(read_, 1));
            }
        } else {
            LogWarning("prefs: key \"" + key + "\" has an unreadable value: treated as absent");
        }
    } else if (rc != SQLITE_DONE) {
        LogWarning("prefs: reading \"" + key + "\" failed: " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(read_);
    sqlite3_clear_bindings(read_);
    return v;
}

PrefsStore::Kind SqlitePrefs::KindOf(const std::string& key) const {
    return Read(key).kind;
}

std::vector<std::string> SqlitePrefs::Keys() const {
    std::vector<std::string> keys;
    if (inMemory_) {
        for (const auto& [key, value] : memory_)
            keys.push_back(key);
        return keys;
    }
    while (sqlite3_step(keys_) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(keys_, 0);
        keys.emplace_back(k ? reinterpret_cast<const char*>(k) : "", sqlite3_column_bytes(keys_, 0));
    }
    sqlite3_reset(keys_);
    return keys;
}

std::string SqlitePrefs::Step(sqlite3_stmt* stmt) {
    // Outside an explicit transaction each statement commits on its own before step returns.
    int rc = sqlite3_step(stmt);
    std::string error = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return error;
}

std::string SqlitePrefs::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return "";
    std::string error = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    return error;
}

std::string SqlitePrefs::ProbeWrite() {
    // A row written inside a transaction that is rolled back: the journal and the page write both
    // happen, and nothing of it stays in the file (a crash in between is rolled back on open).
    std::string error = Exec("BEGIN IMMEDIATE");
    if (!error.empty()) return error;
    error = Exec("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES('', 'none', NULL)");
    Exec("ROLLBACK");
    return error;
}

void SqlitePrefs::SwitchToMemory(const std::string& why) {
    if (inMemory_) return;
    std::map<std::string, Value> values;
    for (const std::string& key : Keys())
        if (Value v = ReadFile(key); v.kind != Kind::None) values[key] = v;
    memory_ = std::move(values);
    inMemory_ = true;
    saveProblem_ = "cannot write " + path_ + ": " + why;
    LogError("prefs: " + saveProblem_ + "; progress is kept in memory only and is lost when the game ends");
}

void SqlitePrefs::Write(const std::string& key, const Value& v) {
    if (inMemory_) {
        if (v.kind == Kind::None)
            memory_.erase(key);
        else
            memory_[key] = v;
        return;
    }
    if (batchDepth_ > 0 && !batchError_.empty()) {
        // The batch has failed (and SQLite may have rolled it back): nothing more goes to the file,
        // where it would commit on its own.
        batch_.emplace_back(key, v);
        return;
    }
    sqlite3_stmt* st = v.kind == Kind::None ? delete_ : write_;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (v.kind != Kind::None) {
        sqlite3_bind_text(st, 2, KindName(v.kind), -1, SQLITE_STATIC);
        if (v.kind == Kind::Int) sqlite3_bind_int64(st, 3, v.i);
        if (v.kind == Kind::Float) sqlite3_bind_double(st, 3, v.f);
        if (v.kind == Kind::String)
            sqlite3_bind_text(st, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
    }
    const std::string error = Step(st);
    if (batchDepth_ > 0) {
        // Inside a batch a failure is settled at its end: rolled back, then replayed in memory.
        batch_.emplace_back(key, v);
        if (!error.empty() && batchError_.empty()) batchError_ = error;
        return;
    }
    if (!error.empty()) {
        LogWarning("prefs: writing \"" + key + "\" failed: " + error);
        SwitchToMemory(error);
        Write(key, v);
    }
}

void SqlitePrefs::BeginBatch() {
    if (batchDepth_++ > 0 || inMemory_) return;
    batch_.clear();
    batchError_.clear();
    // Without the transaction each write would commit on its own: memory takes over instead.
    if (std::string error = Exec("BEGIN IMMEDIATE"); !error.empty()) SwitchToMemory(error);
}

void SqlitePrefs::EndBatch() {
    if (batchDepth_ == 0 || --batchDepth_ > 0 || inMemory_) return;
    std::string error = batchError_;
    if (error.empty()) error = Exec("COMMIT");
    if (!error.empty()) {
        // Nothing of the batch is in the file (SQLite may have rolled back already): the file keeps
        // the values from before it, and memory takes over with the batch on top.
        if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
        LogWarning("prefs: writing " + std::to_string(batch_.size()) + " keys together failed: " + error);
        SwitchToMemory(error);
        for (const auto& [key, v] : batch_)
            Write(key, v);
    }
    batch_.clear();
    batchError_.clear();
}

void SqlitePrefs::SetInt(const std::string& key, int value) {
    Value v;
    v.kind = Kind::Int;
    v.i = value;
    Write(key, v);
}

void SqlitePrefs::SetFloat(const std::string& key, float value) {
    Value v;
    v.kind = Kind::Float;
    v.f = value;
    Write(key, v);
}

void SqlitePrefs::SetString(const std::string& key, const std::string& value) {
    Value v;
    v.kind = Kind::String;
    v.s = value;
    Write(key, v);
}

void SqlitePrefs::DeleteKey(const std::string& key) {
    Write(key, Value{});
}

} // namespace fx
