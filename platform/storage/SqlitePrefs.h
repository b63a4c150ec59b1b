#pragma once
// The preferences store in an SQLite file: table prefs(key TEXT PRIMARY KEY, kind TEXT, value),
// kind "int", "float" or "string". Every Set is its own committed transaction, so progress
// survives a crash right after it. Not thread-safe: the game uses it from the main thread only.
#include "platform/storage/PrefsStore.h"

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
    /// the caller then plays on from defaults in memory.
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

  protected:
    Value Read(const std::string& key) const override;

  private:
    SqlitePrefs(std::string path, sqlite3* db);
    /// Prepares the statements; false when the database refuses them.
    bool Prepare();
    /// Runs a bound write statement to completion and resets it; logs a failure.
    void Step(sqlite3_stmt* stmt, const std::string& key);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* keys_ = nullptr;
};

} // namespace fx
