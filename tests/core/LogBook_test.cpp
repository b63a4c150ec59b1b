// Whose log a line goes to: each scene keeps the lines its own frames log (the dump's "log"),
// a warning said once is said once per game, and a line logged where no game runs stays in the
// process's book.
#include "game/SceneRefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/// Logs its line in each Update, and reports a missing field the way the game's behaviours do.
class Talker : public fx::BehaviourT<Talker> {
  public:
    FX_BEHAVIOUR(Talker);
    template <class V> void Reflect(V&) {}
    std::string line;
    void Update() override {
        fx::Log(line);
        game::WarnMissing("Talker", "target");
    }
};

int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST(LogBook, EachSceneKeepsTheLinesOfItsOwnFrames) {
    fx::Scene a, b;
    a.CreateObject("talker")->AddBehaviour<Talker>().line = "from a";
    b.CreateObject("talker")->AddBehaviour<Talker>().line = "from b";
    fx::ClearRecentLog();
    for (int i = 0; i < 3; ++i) {
        a.Frame(1.0 / 60);
        b.Frame(1.0 / 60);
    }
    const std::vector<std::string> la = a.log().Recent(), lb = b.log().Recent();
    EXPECT_EQ(Count(la, "from a"), 3);
    EXPECT_EQ(Count(la, "from b"), 0);
    EXPECT_EQ(Count(lb, "from b"), 3);
    EXPECT_EQ(Count(lb, "from a"), 0);
    // The missing field is reported once in each game, not once in the process.
    EXPECT_EQ(Count(la, "Talker: missing target"), 1);
    EXPECT_EQ(Count(lb, "Talker: missing target"), 1);
    // Nothing of the frames reached the process's book; a line logged outside them does.
    EXPECT_EQ(Count(fx::RecentLog(), "from a") + Count(fx::RecentLog(), "from b"), 0);
    fx::Log("no game");
    EXPECT_EQ(Count(fx::RecentLog(), "no game"), 1);
    EXPECT_EQ(Count(a.log().Recent(), "no game"), 0);
}

TEST(LogBook, ScopesNestAndGiveTheOuterBookBack) {
    fx::LogBook outer, inner;
    fx::ClearRecentLog();
    {
        fx::LogBook::Scope o(outer);
        fx::Log("1");
        {
            fx::LogBook::Scope i(inner);
            fx::LogWarning("2");
        }
        fx::LogError("3");
    }
    fx::Log("4");
    EXPECT_EQ(outer.Recent(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(inner.Recent(), (std::vector<std::string>{"2"}));
    EXPECT_EQ(fx::RecentLog(), (std::vector<std::string>{"4"}));
}

TEST(LogBook, KeepsTheLatestLinesOldestFirst) {
    fx::LogBook book;
    const int n = static_cast<int>(fx::LogBook::kKeep) + 5;
    for (int i = 0; i < n; ++i) book.Keep(std::to_string(i));
    const std::vector<std::string> lines = book.Recent();
    ASSERT_EQ(lines.size(), fx::LogBook::kKeep);
    EXPECT_EQ(lines.front(), "5");
    EXPECT_EQ(lines.back(), std::to_string(n - 1));
    EXPECT_TRUE(book.FirstTime("x"));
    EXPECT_FALSE(book.FirstTime("x"));
    book.Clear();
    EXPECT_TRUE(book.Recent().empty());
}

} // namespace
