// The prefs store: both implementations keep values by kind, the SQLite file survives a reopen,
// and a broken file is moved aside.
#include "platform/core/Log.h"
#include "platform/storage/MemoryPrefs.h"
#include "platform/storage/NotifyingPrefs.h"
#include "platform/storage/SqlitePrefs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fx {
namespace {

namespace fs = std::filesystem;
using Kind = PrefsStore::Kind;

/// A fresh folder per test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        // Parameterised test names hold a '/'.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The test name and the process id together keep tests and parallel runs in separate
        // folders.
        path_ = fs::temp_directory_path() / ("fx_prefs_" + name + "_" + std::to_string(::getpid()));
        // A folder left by an earlier run with the same process id would bring old files into the
        // test.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Lists the folder in sorted order, since directory_iterator promises none. Tests compare the
    // full list, so a stray journal or moved file shows up.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    fs::path path_;
};

// The same behaviour is asked of both stores.
struct StoreCase {
    const char* name;
    // Makes a store for the given path; the memory store has no use for it. A null result means
    // that the store could not be opened.
    std::function<std::unique_ptr<PrefsStore>(const std::string& path)> make;
};

// Readable names in test listings instead of the parameter's bytes.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

// Each TEST_P below runs once for every StoreCase, so an expectation added here must hold for the
// memory store, the SQLite store and the notifying wrapper alike.
class PrefsContract : public ::testing::TestWithParam<StoreCase> {};

TEST_P(PrefsContract, KeepsEachKindAndReplacesOnSet) {
    TempDir dir;
    // Declared after the folder, so the store is destroyed, and its file closed, before the folder
    // is removed.
    auto store = GetParam().make(dir.file("prefs.sqlite"));
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("level"));
    EXPECT_EQ(store->GetInt("level", 1), 1);
    EXPECT_EQ(store->KindOf("level"), Kind::None);

    store->SetInt("level", 7);
    // The smallest int. It is written as a subtraction because 2147483648 does not fit an int, so
    // its negation would not be an int expression.
    store->SetInt("myCoin", -2147483647 - 1);
    store->SetFloat("attackSpeed", 1.25f);
    // 10 bytes of JSON, a null byte and 4 more make 15. The value must come back whole, so a store
    // may not treat it as a C string that ends at the null.
    store->SetString("CrossMarketingController", std::string("{\"Ads\":[]}\0tail", 15));
    EXPECT_EQ(store->GetInt("level"), 7);
    EXPECT_EQ(store->GetInt("myCoin"), -2147483647 - 1);
    EXPECT_FLOAT_EQ(store->GetFloat("attackSpeed"), 1.25f);
    EXPECT_EQ(store->GetString("CrossMarketingController"), std::string("{\"Ads\":[]}\0tail", 15));
    EXPECT_TRUE(store->HasKeyOfKind("attackSpeed", Kind::Float));
    EXPECT_FALSE(store->HasKeyOfKind("attackSpeed", Kind::Int));

    // A set of another kind replaces the key.
    store->SetString("level", "two");
    // A key has one kind at a time: setting the string dropped the int that was there.
    EXPECT_EQ(store->KindOf("level"), Kind::String);
    EXPECT_EQ(store->GetString("level"), "two");

    store->DeleteKey("myCoin");
    // Deleting a key that is not there does nothing.
    store->DeleteKey("never-there");
    EXPECT_FALSE(store->HasKey("myCoin"));
    // Keys come sorted by byte value, so the capital C stands before the small letters.
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"CrossMarketingController", "attackSpeed", "level"}));
}

TEST_P(PrefsContract, WrongKindReadsAsDefaultWithOneLogLine) {
    TempDir dir;
    auto store = GetParam().make(dir.file("prefs.sqlite"));
    ASSERT_TRUE(store);
    // Each key is stored as a kind other than the one it is read as below.
    store->SetString("level", "3");
    store->SetFloat("startBombCount", 5.0f);
    store->SetInt("attackSpeed", 4);

    struct Read {
        const char* what;
        std::function<bool()> givesDefault;
    };
    // Every default differs from the stored value, so a silent conversion is caught: "3" read as
    // an int would give 3, not 1.
    const Read reads[] = {
        {"int from string", [&] { return store->GetInt("level", 1) == 1; }},
        {"int from float", [&] { return store->GetInt("startBombCount", 3) == 3; }},
        {"float from int", [&] { return store->GetFloat("attackSpeed", 0.5f) == 0.5f; }},
        {"string from int", [&] { return store->GetString("attackSpeed", "d") == "d"; }},
    };
    for (const Read& r : reads) {
        // Cleared before each read, so that the single line counted belongs to that read.
        ClearRecentLog();
        EXPECT_TRUE(r.givesDefault()) << r.what;
        EXPECT_EQ(RecentLog().size(), 1u) << r.what;
    }
    // A read of the wrong kind leaves the stored value as it was.
    EXPECT_TRUE(store->HasKey("level"));
    EXPECT_FALSE(store->HasKeyOfKind("level", Kind::Int));

    // An absent key is not an error: no log line.
    ClearRecentLog();
    EXPECT_EQ(store->GetInt("castleLevel", 0), 0);
    EXPECT_TRUE(RecentLog().empty());
}

// The last argument names each run after its case, so a listing shows "Sqlite" and not an index.
INSTANTIATE_TEST_SUITE_P(Stores, PrefsContract,
                         ::testing::Values(StoreCase{"Memory",
                                                     [](const std::string&) -> std::unique_ptr<PrefsStore> {
                                                         return std::make_unique<MemoryPrefs>();
                                                     }},
                                           StoreCase{
                                               "Sqlite",
                                               [](const std::string& path) -> std::unique_ptr<PrefsStore> {
                                                   return SqlitePrefs::Open(path);
                                               }},
                                           StoreCase{"NotifyingSqlite",
                                                     [](const std::string& path) -> std::unique_ptr<PrefsStore> {
                                                         // The callback does nothing here: this case checks
                                                         // that the wrapper passes each call on to the store
                                                         // inside it.
                                                         return std::make_unique<NotifyingPrefs>(
                                                             SqlitePrefs::Open(path), [] {});
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The page copies the file to IndexedDB when told of a write: by then the write must be in the
// file, and reads must not ask for copies. It is told once per frame that wrote, after the frame.
TEST(NotifyingPrefs, TellsAfterEachCommittedWriteOnly) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    std::vector<std::string> seen; // what a fresh reader of the file saw at each notification
    NotifyingPrefs store(SqlitePrefs::Open(path), [&] {
        auto reader = SqlitePrefs::Open(path);
        ASSERT_TRUE(reader);
        std::string line;
        for (const std::string& k : reader->Keys())
            line += k + "=" + PrefsStore::KindName(reader->KindOf(k)) + " ";
        seen.push_back(line);
    });
    store.SetInt("level", 2);
    store.EndFrame();
    store.SetFloat("attackSpeed", 0.5f);
    store.EndFrame();
    store.SetString("CrossMarketingController", "{}");
    EXPECT_EQ(seen.size(), 2u) << "a write is told with the end of its frame";
    store.EndFrame();
    store.EndFrame(); // a frame that wrote nothing tells nothing
    store.DeleteKey("level");
    store.SetInt("myCoin", 5);
    store.DeleteKey("myCoin"); // two more writes of one frame: told once
    store.EndFrame();
    EXPECT_EQ(store.GetFloat("attackSpeed"), 0.5f);
    EXPECT_EQ(store.GetString("CrossMarketingController"), "{}");
    EXPECT_FALSE(store.HasKey("level"));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "level=int ",
                        "attackSpeed=float level=int ",
                        "CrossMarketingController=string attackSpeed=float level=int ",
                        "CrossMarketingController=string attackSpeed=float ",
                    }));
}

TEST(NotifyingPrefs, TellsOnceAfterABatchCommitsAndPassesOnItsProblem) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    std::vector<std::string> seen;
    NotifyingPrefs store(SqlitePrefs::Open(path), [&] {
        auto reader = SqlitePrefs::Open(path);
        ASSERT_TRUE(reader);
        seen.push_back(std::to_string(reader->GetInt("baseLevel")) + "/" + std::to_string(reader->GetInt("level")));
    });
    {
        PrefsBatch batch(&store);
        store.SetInt("baseLevel", 5);
        store.SetInt("level", 2);
        EXPECT_TRUE(seen.empty()) << "nothing is committed before the batch ends";
        store.EndFrame(); // a frame cannot end inside a batch: it waits for the batch
        EXPECT_TRUE(seen.empty()) << "nothing is committed before the batch ends";
    }
    store.EndFrame();
    EXPECT_EQ(seen, std::vector<std::string>{"5/2"});
    EXPECT_TRUE(store.saveProblem().empty());
    auto memory = std::make_unique<MemoryPrefs>();
    memory->SetSaveProblem("cannot open x");
    NotifyingPrefs wrapped(std::move(memory), [] {});
    EXPECT_EQ(wrapped.saveProblem(), "cannot open x");
}

TEST(SqlitePrefs, ValuesSurviveReopen) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    {
        auto store = SqlitePrefs::Open(path);
        ASSERT_TRUE(store);
        store->SetInt("level", 12);
        store->SetFloat("areaOfEffect", 0.3f);
        store->SetString("CrossMarketingUIControllerBlast", "2024-01-01");
        store->SetInt("degree", 2);
        store->DeleteKey("degree");
    }
    auto store = SqlitePrefs::Open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("level"), 12);
    EXPECT_FLOAT_EQ(store->GetFloat("areaOfEffect"), 0.3f);
    EXPECT_EQ(store->GetString("CrossMarketingUIControllerBlast"), "2024-01-01");
    EXPECT_FALSE(store->HasKey("degree"));
    // While open, the write-ahead log and its index lie beside the file; a closed store leaves
    // the file alone, everything copied into it.
    store.reset();
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"prefs.sqlite"}));
}

TEST(SqlitePrefs, EverySetIsCommittedWithItsFrame) {
    // A second connection sees each value while the store is still open, once its frame has
    // ended: nothing waits for the store to close.
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto store = SqlitePrefs::Open(path);
    ASSERT_TRUE(store);
    store->SetInt("myCoin", 250);
    store->EndFrame();
    store->Flush();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT kind, value FROM prefs WHERE key = 'myCoin'", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "int");
    EXPECT_EQ(sqlite3_column_int(st, 1), 250);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(SqlitePrefs, KeysWithQuotesAreData) {
    // Keys reach SQL only as bound parameters: quotes and SQL text are stored as they are.
    TempDir dir;
    auto store = SqlitePrefs::Open(dir.file("prefs.sqlite"));
    ASSERT_TRUE(store);
    // Pasted into a statement, the quote would end the SQL string and the rest would run as a
    // command.
    const std::string evil = "x'); DROP TABLE prefs; --";
    store->SetString(evil, "it's");
    store->SetInt("level", 2);
    EXPECT_EQ(store->GetString(evil), "it's");
    // The table is still there and takes further keys.
    EXPECT_EQ(store->GetInt("level"), 2);
}

// Files that are not a store are moved aside and replaced by a fresh, working store.
struct BadFile {
    const char* name;
    // Writes the bad file at the given path before any store opens it.
    std::function<void(const std::string& path)> write;
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class SqlitePrefsBadFile : public ::testing::TestWithParam<BadFile> {};

// Runs SQL on the file, which is created if absent. A failed ASSERT leaves only this helper, and
// the calling test goes on.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

TEST_P(SqlitePrefsBadFile, IsMovedAsideAndAFreshStoreWorks) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    GetParam().write(path);
    std::ifstream before(path, std::ios::binary);
    // The bytes are taken before Open, to compare with the moved file at the end.
    std::string original((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

    ClearRecentLog();
    auto store = SqlitePrefs::Open(path);
    ASSERT_TRUE(store);
    // Moving the file is reported in exactly one line, and that line says where it went.
    ASSERT_EQ(RecentLog().size(), 1u);
    EXPECT_NE(RecentLog()[0].find("moved to"), std::string::npos) << RecentLog()[0];

    EXPECT_TRUE(store->Keys().empty());
    store->SetInt("level", 4);
    // Closes the store, so the check below opens the file again and finds a valid store there.
    store.reset();
    EXPECT_EQ(SqlitePrefs::Open(path)->GetInt("level"), 4);

    auto names = dir.entries();
    // The fresh store and the moved file, in that order, because a name sorts before a longer name
    // that begins with it.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "prefs.sqlite");
    // rfind with position 0 can match only at the start, so this tests for the prefix.
    EXPECT_EQ(names[1].rfind("prefs.sqlite.corrupt-", 0), 0u) << names[1];
    // The moved file is the original, untouched.
    std::ifstream after(dir.file(names[1]), std::ios::binary);
    std::string moved((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
    EXPECT_EQ(moved, original);
}

// The cases fail at different depths: no SQLite file at all, a header cut short, a good header
// over damaged content, and two sound databases whose tables are not those of the store.
INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePrefsBadFile,
    ::testing::Values(
        BadFile{"Garbage",
                [](const std::string& p) {
                    std::ofstream(p, std::ios::binary) << std::string(3000, '\x5a') << "not a database";
                }},
        BadFile{"TruncatedHeader",
                [](const std::string& p) { std::ofstream(p, std::ios::binary) << "SQLite format 3"; }},
        BadFile{"CorruptPages",
                [](const std::string& p) {
                    // Starts from a real database, so that only the damage below makes it
                    // unusable.
                    RunSql(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value);"
                              "INSERT INTO prefs VALUES('level','int',3);");
                    // Keep the 100-byte header, scribble over the rest of the first page.
                    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
                    // The header still names the file as SQLite, so the damage shows only when the
                    // page content is read.
                    f.seekp(100);
                    f << std::string(1500, '\x7f');
                }},
        BadFile{"WrongSchema",
                [](const std::string& p) { RunSql(p, "CREATE TABLE settings(name TEXT, v INTEGER);"); }},
        BadFile{"WrongColumns",
                [](const std::string& p) { RunSql(p, "CREATE TABLE prefs(key TEXT, value);"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqlitePrefs, SecondCorruptFileGetsItsOwnName) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    for (int i = 0; i < 2; ++i) {
        std::ofstream(path, std::ios::binary) << "garbage " << i << std::string(200, '#');
        // The store returned is a temporary and is gone after this statement, so the file is
        // closed before it is removed.
        ASSERT_TRUE(SqlitePrefs::Open(path));
        // Takes away the fresh store, leaving only the moved file; the next pass can then put new
        // garbage under the same name.
        fs::remove(path);
    }
    // Both garbage files are kept, even within the same second.
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST(SqlitePrefs, EmptyFileBecomesAStore) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    // Creates a file of zero bytes, which SQLite takes for a new, empty database.
    std::ofstream(path).close();
    ClearRecentLog();
    auto store = SqlitePrefs::Open(path);
    ASSERT_TRUE(store);
    store->SetInt("level", 1);
    EXPECT_EQ(store->GetInt("level"), 1);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"prefs.sqlite"}));
    // An empty file is not treated as broken: nothing is moved and nothing is logged.
    EXPECT_TRUE(RecentLog().empty());
}

TEST(SqlitePrefs, UnwritableFolderGivesNoStore) {
    // The folder does not exist, so no file can be made there; the caller gets null and has to
    // check for it.
    EXPECT_EQ(SqlitePrefs::Open("/nonexistent-fendrix-folder/prefs.sqlite"), nullptr);
}

/// What a second connection reads for a key: its int value, or nullopt when the row is absent.
std::optional<long long> ReadBehind(const std::string& path, const char* key) {
    sqlite3* db = nullptr;
    std::optional<long long> v;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            // The text is bound without a copy, so `key` must stay valid until the statement is
            // finalized.
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        }
        // Also reached when the prepare failed; finalizing a null statement does nothing.
        sqlite3_finalize(st);
    }
    // A connection has to be closed even when opening it failed, because SQLite may still have
    // allocated a handle.
    sqlite3_close(db);
    return v;
}

TEST(SqlitePrefs, ABatchReachesTheFileAllTogetherAtItsEnd) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto store = SqlitePrefs::Open(path);
    ASSERT_TRUE(store);
    store->SetInt("level", 1);
    store->SetInt("castleLevel", 3);
    store->SetInt("baseLevel", 4);
    store->EndFrame();
    store->Flush();
    {
        PrefsBatch outer(store.get());
        store->SetInt("baseLevel", 5);
        {
            PrefsBatch inner(store.get()); // nested: only the outermost commits
            store->SetInt("level", 2);
        }
        store->SetInt("castleLevel", 0);
        EXPECT_EQ(store->GetInt("level"), 2) << "the store reads its own batch";
        store->EndFrame(); // a frame cannot end inside a batch: the batch is never split
        store->Flush();
        // Another reader (the next start after a crash here) still sees the castle before it.
        EXPECT_EQ(ReadBehind(path, "level"), 1);
        EXPECT_EQ(ReadBehind(path, "castleLevel"), 3);
        EXPECT_EQ(ReadBehind(path, "baseLevel"), 4);
    }
    store->EndFrame();
    store->Flush();
    EXPECT_EQ(ReadBehind(path, "level"), 2);
    EXPECT_EQ(ReadBehind(path, "castleLevel"), 0);
    EXPECT_EQ(ReadBehind(path, "baseLevel"), 5);
    EXPECT_TRUE(store->saveProblem().empty());
    PrefsBatch none(nullptr); // a bare scene has no store: nothing to do
}

/// What a second connection reads for one pragma ("journal_mode").
std::string PragmaBehind(const std::string& path, const char* pragma) {
    sqlite3* db = nullptr;
    std::string v;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // The file's header is read first: a connection knows the file is in WAL mode only then.
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("PRAGMA ") + pragma;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
}

TEST(SqlitePrefs, AFramesWritesGoToTheFileTogetherAtItsEnd) {
    // The frame's sets (a batch among them) are one commit, made after the frame: the file holds
    // none of them while the frame runs, and all of them after it; a frame with no write commits
    // nothing. The file keeps a write-ahead log, so a commit is not a sync.
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto store = SqlitePrefs::Open(path);
    ASSERT_TRUE(store);
    store->SetInt("myCoin", 120);
    EXPECT_EQ(ReadBehind(path, "myCoin"), std::nullopt) << "written while the frame runs";
    {
        PrefsBatch batch(store.get());
        store->SetInt("baseLevel", 2);
        store->SetInt("castleLevel", 1);
    }
    store->SetInt("myCoin", 135);
    EXPECT_EQ(ReadBehind(path, "baseLevel"), std::nullopt) << "a batch is committed with its frame";
    EXPECT_EQ(store->GetInt("myCoin"), 135) << "reads see the frame's writes at once";
    store->EndFrame();
    store->Flush();
    EXPECT_EQ(ReadBehind(path, "myCoin"), 135);
    EXPECT_EQ(ReadBehind(path, "baseLevel"), 2);
    EXPECT_EQ(ReadBehind(path, "castleLevel"), 1);
    EXPECT_EQ(store->commits(), 1u);
    store->EndFrame();
    store->Flush();
    EXPECT_EQ(store->commits(), 1u) << "a frame without writes";
    EXPECT_EQ(PragmaBehind(path, "journal_mode"), "wal");
}

// Another process holds the file's write lock (RESERVED, or WAL's writer lock) while the game
// starts and plays: the start and the frames go on without waiting, the store is not given up
// (no "cannot be saved" notice), and every write reaches the file once the lock is let go.
struct LockedCase {
    const char* name;
    bool madeByTheGame; // else a file in SQLite's default rollback-journal mode
};

void PrintTo(const LockedCase& c, std::ostream* os) {
    *os << c.name;
}

class SqlitePrefsLocked : public ::testing::TestWithParam<LockedCase> {};

TEST_P(SqlitePrefsLocked, WritesWaitOffTheFrameAndAreNotLost) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    if (GetParam().madeByTheGame) {
        auto first = SqlitePrefs::Open(path);
        ASSERT_TRUE(first);
        first->SetInt("level", 3);
    } else {
        RunSql(path, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind TEXT, value);"
                     "INSERT INTO prefs VALUES('level','int',3);");
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto store = SqlitePrefs::Open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("level"), 3) << "the saved progress is read";
    EXPECT_EQ(store->saveProblem(), "") << "a lock is no reason to give the file up";
    for (int frame = 0; frame < 5; ++frame) {
        store->SetInt("myCoin", 100 + frame);
        store->EndFrame();
    }
    {
        PrefsBatch batch(store.get());
        store->SetInt("level", 4);
        store->SetInt("castleLevel", 0);
    }
    store->EndFrame();
    EXPECT_EQ(ReadBehind(path, "myCoin"), std::nullopt) << "nothing can be in while the lock is held";

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    store->Flush();
    EXPECT_EQ(store->saveProblem(), "");
    EXPECT_EQ(ReadBehind(path, "myCoin"), 104);
    EXPECT_EQ(ReadBehind(path, "level"), 4);
    EXPECT_EQ(ReadBehind(path, "castleLevel"), 0);
    store->SetInt("myCoin", 200);
    store->EndFrame();
    store->Flush();
    EXPECT_EQ(ReadBehind(path, "myCoin"), 200);
    EXPECT_EQ(PragmaBehind(path, "journal_mode"), "wal") << "taken up by a commit once the file is free";
}

INSTANTIATE_TEST_SUITE_P(Files, SqlitePrefsLocked,
                         ::testing::Values(LockedCase{"MadeByTheGame", true},
                                           LockedCase{"RollbackJournal", false}),
                         [](const auto& info) { return std::string(info.param.name); });

/// Limits how large a file this process may write (a full disk, even for root), and restores it.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The old limits are kept whole, since the hard limit in them has to be passed back
        // unchanged.
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process, so it must be ignored before the limit is lowered.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG
        rlimit r = old_;
        // Only the soft limit is lowered. A process may raise it again up to the hard limit
        // without special rights, which the destructor relies on.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the handler comes back; in the other order a write in between
        // could end the process.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(SqlitePrefs, AFileThatCannotBeWrittenPlaysOnFromMemory) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    {
        auto store = SqlitePrefs::Open(path);
        ASSERT_TRUE(store);
        // Written and closed while there is room, so the file holds 4 and 900 before the limit
        // applies.
        store->SetInt("level", 4);
        store->SetInt("myCoin", 900);
    }
    ClearRecentLog();
    // Declared outside the block so that the store outlives the limit: the checks below read it
    // when there is room again.
    std::unique_ptr<SqlitePrefs> store;
    {
        // No room to write anything more: the journal of a write cannot be made.
        FileSizeLimit full(1);
        store = SqlitePrefs::Open(path);
        ASSERT_TRUE(store) << "the file is read, and play goes on from memory";
        // The problem names the file, and it is known right after Open, before any value is set.
        EXPECT_NE(store->saveProblem().find("cannot write " + path), std::string::npos)
            << store->saveProblem();
        EXPECT_EQ(store->GetInt("level"), 4) << "the saved progress is still read";
        store->SetInt("myCoin", 1200);
        {
            // A batch must work on the memory copy too, not only single sets.
            PrefsBatch batch(store.get());
            store->SetInt("level", 5);
            store->SetInt("castleLevel", 0);
        }
    }
    // Memory still holds the new values although the file was not written.
    EXPECT_EQ(store->GetInt("myCoin"), 1200);
    EXPECT_EQ(store->GetInt("level"), 5);
    EXPECT_EQ(store->GetInt("castleLevel"), 0);
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"castleLevel", "level", "myCoin"}));
    EXPECT_EQ(ReadBehind(path, "myCoin"), 900) << "the file keeps what it had";
    // The key was set only in memory. An absent row gives nullopt, which a stored 0 would not.
    EXPECT_EQ(ReadBehind(path, "castleLevel"), std::nullopt);
    const auto log = RecentLog();
    // Three values were set without reaching the file, yet the log says so in one line only.
    EXPECT_EQ(std::count_if(
                  log.begin(), log.end(),
                  [](const std::string& l) { return l.find("kept in memory only") != std::string::npos; }),
              1)
        << "said once";
}

TEST(SqlitePrefs, AWriteThatFailsLaterMovesTheStoreToMemoryWithTheWholeBatch) {
    TempDir dir;
    const std::string path = dir.file("prefs.sqlite");
    auto store = SqlitePrefs::Open(path);
    ASSERT_TRUE(store);
    store->SetInt("level", 1);
    store->SetInt("castleLevel", 2);
    store->SetInt("baseLevel", 3);
    store->EndFrame();
    store->Flush();
    {
        FileSizeLimit full(1);
        {
            PrefsBatch batch(store.get());
            store->SetInt("baseLevel", 4);
            store->SetInt("castleLevel", 3);
        }
        store->EndFrame();
        store->Flush();
    }
    EXPECT_FALSE(store->saveProblem().empty());
    EXPECT_EQ(store->GetInt("baseLevel"), 4) << "memory holds the batch";
    EXPECT_EQ(store->GetInt("castleLevel"), 3);
    EXPECT_EQ(store->GetInt("level"), 1);
    // The file holds the castle before the batch, never half of it.
    EXPECT_EQ(ReadBehind(path, "baseLevel"), 3);
    EXPECT_EQ(ReadBehind(path, "castleLevel"), 2);
}

} // namespace
} // namespace fx
