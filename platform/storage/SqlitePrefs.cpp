#include "platform/storage/SqlitePrefs.h"

#include "platform/core/Log.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#ifndef __EMSCRIPTEN__
#include "platform/core/SharedLibrary.h"

#include <mutex>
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
    X(column_double) X(column_int) X(column_int64) X(column_text) X(column_type) X(errmsg) X(errstr) X(exec) \
    X(finalize) X(free) X(get_autocommit) X(open_v2) X(prepare_v2) X(reset) X(step)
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
// Milliseconds a statement waits for another connection's lock before it gives up.
constexpr int kBusyTimeoutMs = 2000;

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
    Sql().busy_timeout(db, kBusyTimeoutMs);
    return db;
}

} // namespace

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::string& path) {
    if (!Sql().loaded()) {
        LogWarning("prefs: " + Sql().error);
        return nullptr;
    }
    std::error_code ec;
    if (fs::exists(path, ec)) {
        sqlite3* db = OpenDb(path, SQLITE_OPEN_READWRITE);
        std::string reason = "cannot open";
        Check check = db ? CheckStore(db, reason) : Check::Unavailable;
        if (check == Check::Ok || check == Check::Empty) {
            char* err = nullptr;
            if (check == Check::Empty && Sql().exec(db, kCreateTable, nullptr, nullptr, &err) != SQLITE_OK) {
                LogWarning("prefs: cannot create the table in " + path + ": " + (err ? err : "?"));
                Sql().free(err);
                Sql().close(db);
                return nullptr;
            }
            std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(path, db));
            if (store->Prepare()) {
                // Readable but perhaps not writable (read-only file or folder, full disk): then
                // the values are read once and play goes on from memory.
                if (std::string why = store->ProbeWrite(); !why.empty()) store->SwitchToMemory(why);
                return store;
            }
            LogWarning("prefs: " + path + " refuses its statements: " + Sql().errmsg(db));
            return nullptr;
        }
        Sql().close(db);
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
    if (!db || Sql().exec(db, kCreateTable, nullptr, nullptr, &err) != SQLITE_OK) {
        LogWarning("prefs: cannot create " + path + ": " +
                   (err  ? err
                    : db ? Sql().errmsg(db)
                         : "cannot open"));
        Sql().free(err);
        Sql().close(db);
        return nullptr;
    }
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(path, db));
    if (!store->Prepare()) {
        LogWarning("prefs: " + path + " refuses its statements: " + Sql().errmsg(db));
        return nullptr;
    }
    return store;
}

SqlitePrefs::SqlitePrefs(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SqlitePrefs::~SqlitePrefs() {
    for (sqlite3_stmt* st : {read_, write_, delete_, keys_})
        Sql().finalize(st);
    Sql().close(db_);
}

bool SqlitePrefs::Prepare() {
    return Sql().prepare_v2(db_, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &read_, nullptr) ==
               SQLITE_OK &&
           Sql().prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                            &write_, nullptr) == SQLITE_OK &&
           Sql().prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &delete_, nullptr) == SQLITE_OK &&
           Sql().prepare_v2(db_,
                            "SELECT key FROM prefs WHERE kind IN ('int', 'float', 'string') ORDER BY key", -1,
                            &keys_, nullptr) == SQLITE_OK;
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
    Sql().bind_text(read_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    int rc = Sql().step(read_);
    if (rc == SQLITE_ROW) {
        const unsigned char* kindText = Sql().column_text(read_, 0);
        Kind kind = KindFromName(kindText ? reinterpret_cast<const char*>(kindText) : "");
        int type = Sql().column_type(read_, 1);
        // The value column has no type: SQLite keeps what was bound. A value whose storage does
        // not fit its kind was written by something else; it reads as absent.
        bool fits = (kind == Kind::Int && type == SQLITE_INTEGER) ||
                    (kind == Kind::Float && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) ||
                    (kind == Kind::String && type == SQLITE_TEXT);
        if (fits) {
            v.kind = kind;
            if (kind == Kind::Int) v.i = Sql().column_int64(read_, 1);
            if (kind == Kind::Float) v.f = Sql().column_double(read_, 1);
            if (kind == Kind::String) {
                const unsigned char* s = Sql().column_text(read_, 1);
                v.s.assign(s ? reinterpret_cast<const char*>(s) : "", Sql().column_bytes(read_, 1));
            }
        } else {
            LogWarning("prefs: key \"" + key + "\" has an unreadable value: treated as absent");
        }
    } else if (rc != SQLITE_DONE) {
        LogWarning("prefs: reading \"" + key + "\" failed: " + Sql().errmsg(db_));
    }
    Sql().reset(read_);
    Sql().clear_bindings(read_);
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
    while (Sql().step(keys_) == SQLITE_ROW) {
        const unsigned char* k = Sql().column_text(keys_, 0);
        keys.emplace_back(k ? reinterpret_cast<const char*>(k) : "", Sql().column_bytes(keys_, 0));
    }
    Sql().reset(keys_);
    return keys;
}

std::string SqlitePrefs::Step(sqlite3_stmt* stmt) {
    // Outside an explicit transaction each statement commits on its own before step returns.
    int rc = Sql().step(stmt);
    std::string error = rc == SQLITE_DONE ? "" : Sql().errmsg(db_);
    Sql().reset(stmt);
    Sql().clear_bindings(stmt);
    return error;
}

std::string SqlitePrefs::Exec(const char* sql) {
    char* err = nullptr;
    if (Sql().exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return "";
    std::string error = err ? err : Sql().errmsg(db_);
    Sql().free(err);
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
    Sql().bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (v.kind != Kind::None) {
        Sql().bind_text(st, 2, KindName(v.kind), -1, SQLITE_STATIC);
        if (v.kind == Kind::Int) Sql().bind_int64(st, 3, v.i);
        if (v.kind == Kind::Float) Sql().bind_double(st, 3, v.f);
        if (v.kind == Kind::String)
            Sql().bind_text(st, 3, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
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
        if (!Sql().get_autocommit(db_)) Exec("ROLLBACK");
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
