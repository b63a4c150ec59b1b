// The prefs store's row reader on rows written by something else: any kind text, any SQLite value
// type, any key, and now and then a file that is no database at all. Opening never fails on a
// writable file, every read returns a value of the asked kind or the default, and keys are listed.
#include "platform/core/Log.h"
#include "platform/storage/SqlitePrefs.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string gDir;

// Pulls bytes off the front of the input.
struct Reader {
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    std::string Text() {
        std::size_t len = Byte() % 24;
        std::string s;
        while (len-- && n)
            s.push_back(static_cast<char>(Byte()));
        return s;
    }
    std::int64_t Int() {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | Byte();
        return static_cast<std::int64_t>(v);
    }
};

void WriteRows(const std::string& path, Reader& r) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    // Sometimes the right table, sometimes one with other columns or a typed value column.
    static const char* kTables[] = {
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value)",
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value INTEGER)",
        "CREATE TABLE prefs(key, kind, value)",
        "CREATE TABLE other(x)",
    };
    sqlite3_exec(db, kTables[r.Byte() % 4], nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &st,
                           nullptr) == SQLITE_OK) {
        for (int rows = r.Byte() % 8; rows > 0 && r.n; --rows) {
            const std::string key = r.Text();
            static const char* kKinds[] = {"int", "float", "string", "none", "INT", ""};
            const std::uint8_t kindPick = r.Byte();
            const std::string kind = kindPick < 200 ? kKinds[kindPick % 6] : r.Text();
            if (kindPick % 7 == 6)
                sqlite3_bind_null(st, 1);
            else
                sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, kind.data(), static_cast<int>(kind.size()), SQLITE_TRANSIENT);
            switch (r.Byte() % 5) {
            case 0:
                sqlite3_bind_int64(st, 3, r.Int());
                break;
            case 1: {
                const std::int64_t bits = r.Int();
                double d;
                static_assert(sizeof d == sizeof bits);
                std::memcpy(&d, &bits, sizeof d);
                sqlite3_bind_double(st, 3, d);
                break;
            }
            case 2: {
                const std::string s = r.Text();
                sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            case 3: {
                const std::string s = r.Text();
                sqlite3_bind_blob(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_null(st, 3);
                break;
            }
            sqlite3_step(st);
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fx::SetLogToStderr(false);
    const char* shm = fs::is_directory("/dev/shm") ? "/dev/shm" : nullptr;
    gDir = (fs::path(shm ? shm : fs::temp_directory_path().c_str()) /
            ("fendrix_fuzz_prefs_" + std::to_string(::getpid())))
               .string();
    fs::create_directories(gDir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    fs::remove_all(gDir, ec);
    fs::create_directories(gDir);
    const std::string path = gDir + "/prefs.sqlite";
    Reader r{data, size};
    if (r.Byte() % 8 == 0) {
        // Raw bytes as the file: not a store, a truncated one, or (rarely) a real one.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(r.p), static_cast<long>(r.n));
    } else {
        WriteRows(path, r);
    }
    auto store = fx::SqlitePrefs::Open(path);
    if (!store) std::abort(); // a writable folder always gives a store
    for (const std::string& key : store->Keys()) {
        (void)store->GetInt(key, 7);
        const float f = store->GetFloat(key, 0.5f);
        (void)f;
        (void)store->GetString(key, "d");
        (void)store->KindOf(key);
    }
    // The store still takes writes after whatever it read.
    store->SetInt("level", 3);
    if (store->GetInt("level") != 3) std::abort();
    fx::ClearRecentLog();
    return 0;
}
