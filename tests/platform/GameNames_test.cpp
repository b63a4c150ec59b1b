// The engine names nothing of the game: no source or header under platform/ spells one of the
// game's class names. The names are read from game/ as the test runs (every class and struct its
// headers define, every behaviour's registered name), so a class added to the game is covered
// the day it is written. Whatever platform/ must know of the game comes from registration or from
// the content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Words the game's classes share with the engine or a library, each with the engine's own reason to
// spell it. Each must still be a game name that platform/ spells, so the list cannot outlive its use.
const std::map<std::string, std::string> kSharedWords{
    {"Bullet", "the physics library platform/physics is built on (the game's egg is a Bullet too)"},
    {"LoadScene", "the engine's own scene switch, Scene::LoadScene, which the game's behaviour calls"},
    {"Notifications",
     "the notification service counts its calls under its own name (\"Notifications.Schedule\")"},
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The type names a header defines: `class X {`, `struct X : Base {`, `class X final {`, nested ones
// included; a forward declaration (`class X;`) or a template parameter (`<class T>`) defines none.
std::set<std::string> DefinedTypes(const std::string& text) {
    static const std::regex kDef(R"(\b(?:class|struct)\s+([A-Za-z_]\w*)\s*(?:final\s*)?[:{])");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kDef); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    return out;
}

// The names behaviours register under (`FX_BEHAVIOUR(Name)`).
std::set<std::string> BehaviourNames(const std::string& text) {
    static const std::regex kName(R"(\bFX_BEHAVIOUR\(\s*([A-Za-z_]\w*)\s*\))");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kName); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1]);
    return out;
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Lines (1-based) where `word` stands as a whole word: "GameSetup.GetCoin" holds "GameSetup",
// "GameSetupPanel" and "MyGameSetup" do not.
std::vector<int> LinesWithWord(const std::string& text, const std::string& word) {
    std::vector<int> lines;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at > 0 && IsWordChar(text[at - 1])) || (end < text.size() && IsWordChar(text[end]))) continue;
        lines.push_back(1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n')));
    }
    return lines;
}

std::set<std::string> GameNames(const fs::path& game) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(game)) {
        if (!e.is_regular_file()) continue;
        const std::string ext = e.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string text = ReadAll(e.path());
        // A .cpp's own helper types (an anonymous namespace's `struct Theme`) are private to it.
        if (ext == ".h")
            for (const std::string& n : DefinedTypes(text)) names.insert(n);
        for (const std::string& n : BehaviourNames(text)) names.insert(n);
    }
    return names;
}

// Every file of the engine a build or a page reads: sources, headers, scripts, pages, build files.
std::vector<fs::path> EngineFiles(const fs::path& platform) {
    static const std::set<std::string> kKinds{".h", ".cpp", ".js", ".html", ".css", ".txt", ".cmake"};
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(platform))
        if (e.is_regular_file() && kKinds.count(e.path().extension().string())) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(GameNames, TheScanFindsDefinitionsAndWholeWordsOnly) {
    struct DefCase {
        const char* text;
        std::set<std::string> types;
    };
    const DefCase defs[] = {
        {"class Foo : public fx::BehaviourT<Foo> {", {"Foo"}},
        {"struct Bar {\n    struct Inner { int x; };\n};", {"Bar", "Inner"}},
        {"class Done final : public Base {};", {"Done"}},
        {"class Forward;\nstruct AlsoForward;", {}},
        {"template <class T> struct Kinds {};", {"Kinds"}},
        {"enum class Mode { A, B };", {"Mode"}},
        {"// a class of things { not a definition", {}},
    };
    for (const DefCase& c : defs) EXPECT_EQ(DefinedTypes(c.text), c.types) << c.text;
    EXPECT_EQ(BehaviourNames("    FX_BEHAVIOUR(GateController);\n    FX_BEHAVIOUR( Quit );"),
              (std::set<std::string>{"GateController", "Quit"}));

    struct WordCase {
        const char* text;
        std::vector<int> lines;
    };
    const WordCase words[] = {
        {"Find(\"GameSetup\")", {1}},
        {"a\n// GameSetup.GetCoin", {2}},
        {"GameSetupPanel MyGameSetup GameSetup_", {}},
        {"GameSetup\nGameSetup", {1, 2}},
    };
    for (const WordCase& c : words) EXPECT_EQ(LinesWithWord(c.text, "GameSetup"), c.lines) << c.text;
}

TEST(GameNames, NoEngineFileSpellsAGameClassName) {
    const fs::path root(FENDRIX_SOURCE_DIR);
    const std::set<std::string> names = GameNames(root / "game");
    // The game's main controller is a behaviour defined in a header: a scan that misses it is broken.
    ASSERT_TRUE(names.count("GameSetup")) << "no class names read from " << (root / "game");

    std::map<std::string, bool> sharedSeen;
    std::ostringstream found;
    for (const fs::path& file : EngineFiles(root / "platform")) {
        const std::string text = ReadAll(file);
        for (const std::string& n : names)
            for (int line : LinesWithWord(text, n)) {
                if (kSharedWords.count(n)) {
                    sharedSeen[n] = true;
                    continue;
                }
                found << fs::relative(file, root).string() << ":" << line << ": " << n << "\n";
            }
    }
    EXPECT_TRUE(found.str().empty()) << "the engine spells the game's names (let the game register what the "
                                        "engine needs, or put it in the content):\n"
                                     << found.str();
    for (const auto& [word, why] : kSharedWords) {
        EXPECT_TRUE(names.count(word))
            << "\"" << word << "\" is no longer a game class name: drop it from kSharedWords";
        EXPECT_TRUE(sharedSeen[word])
            << "platform/ no longer spells \"" << word << "\" (" << why << "): drop it from kSharedWords";
    }
}

} // namespace
