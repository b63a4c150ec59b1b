// The data folder's location and the file-name check that guards names from outside.
#include "platform/storage/DataDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fx {
namespace {

/// Sets or unsets an environment variable for the scope of a test.
class EnvVar {
  public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // literals. A null value unsets the variable, while an empty string sets it to empty.
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar() {
        // An old value that was empty is restored as empty, and a variable that did not exist is
        // removed again.
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDir, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    };
    const Case cases[] = {
        {"/x/data", "/home/p", "/x/data/fendrix"},
        {nullptr, "/home/p", "/home/p/.local/share/fendrix"},
        {"", "/home/p", "/home/p/.local/share/fendrix"},
        {"relative/dir", "/home/p", "/home/p/.local/share/fendrix"}, // relative XDG values are ignored
    };
    for (const Case& c : cases) {
        // Both guards live for one pass of the loop, so each case starts from the real
        // environment.
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(DefaultDataDir(), c.want) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(DataDir, EnsureDirCreatesParents) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "fx_datadir_test";
    fs::remove_all(root);
    EXPECT_TRUE(EnsureDir((root / "a" / "b").string()));
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    EXPECT_TRUE(EnsureDir((root / "a" / "b").string())); // already there
    std::ofstream((root / "file").string()) << "x";
    // A plain file already has this name, so no folder can be made there.
    EXPECT_FALSE(EnsureDir((root / "file").string()));
    EXPECT_FALSE(EnsureDir(""));
    fs::remove_all(root);
}

TEST(DataDir, PlainFileNames) {
    // Only the exact names "." and ".." are refused, so "..hidden" passes. The last name is built
    // with its length of 5 so that the null byte stays in it; without the length it would end at
    // "nul" and count as plain.
    const std::pair<std::string, bool> cases[] = {
        {"Blast", true},     {"Egg Run 2", true}, {"..hidden", true},     {"a.b", true},
        {"", false},         {".", false},        {"..", false},          {"../prefs", false},
        {"dir/name", false}, {"/abs", false},     {"back\\slash", false}, {std::string("nul\0x", 5), false},
    };
    for (const auto& [name, plain] : cases)
        EXPECT_EQ(IsPlainFileName(name), plain) << name;
}

} // namespace
} // namespace fx
