// The input gate of the window and the page: one finger for every source, and nothing of any
// source past a cover that takes the whole screen (the advert).
#include "platform/core/Input.h"
#include "platform/input/InputGate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace fx {
namespace {

using Source = InputGate::Source;

// What reached the game, in order, one word per input: "D10", "M12", "U12" (pointer and its x),
// "K:Escape"; "|" between frames.
class Seen : public InputObserver {
  public:
    void OnPointer(Pointer phase, Vec2 p) override {
        const char* c = phase == Pointer::Down ? "D" : phase == Pointer::Move ? "M" : "U";
        words += std::string(words.empty() || words.back() == '|' ? "" : " ") + c + std::to_string(int(p.x));
    }
    void OnKey(const std::string& key) override {
        words += std::string(words.empty() || words.back() == '|' ? "" : " ") + "K:" + key;
    }
    std::string words;
};

// One frame of input: whether the advert is up, then what the devices did.
struct Frame {
    bool modal;
    std::function<void(InputGate&)> devices;
};

struct GateCase {
    const char* name;
    std::vector<Frame> frames;
    const char* seen;
};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class InputGateCases : public ::testing::TestWithParam<GateCase> {};

TEST_P(InputGateCases, PassesWhatTheGameMaySee) {
    Input in;
    Seen seen;
    in.SetObserver(&seen);
    InputGate gate(in);
    for (std::size_t i = 0; i < GetParam().frames.size(); ++i) {
        if (i > 0) seen.words += "|";
        in.BeginFrame();
        gate.BeginFrame(GetParam().frames[i].modal);
        if (GetParam().frames[i].devices) GetParam().frames[i].devices(gate);
    }
    EXPECT_EQ(seen.words, GetParam().seen);
}

const Vec2 kAt10(10, 500), kAt20(20, 500), kAt30(30, 500);

INSTANTIATE_TEST_SUITE_P(
    Sources, InputGateCases,
    ::testing::Values(
        // Every source's tap reaches the game without a cover, and none of them with the advert up.
        GateCase{"KeysTapIsAPressThenARelease",
                 {{false, [](InputGate& g) { g.Tap(Source::Keys, kAt10); }}, {false, nullptr}},
                 "D10|U10"},
        GateCase{"AdvertTakesTheKeysTap",
                 {{true, [](InputGate& g) { g.Tap(Source::Keys, kAt10); }}, {true, nullptr}},
                 "|"},
        GateCase{"AdvertTakesTheScriptedPress",
                 {{true, [](InputGate& g) { g.Tap(Source::Script, kAt10); }}, {true, nullptr}},
                 "|"},
        GateCase{"AdvertTakesMouseAndTouch",
                 {{true,
                   [](InputGate& g) {
                       g.Down(Source::Mouse, kAt10);
                       g.Move(Source::Mouse, kAt20);
                       g.Up(Source::Mouse, kAt20);
                       g.Down(Source::Touch, kAt30);
                   }},
                  {true, [](InputGate& g) { g.Up(Source::Touch, kAt30); }}},
                 "|"},
        GateCase{"AdvertTakesTheBackKey", {{true, [](InputGate& g) { g.Key("Escape"); }}}, ""},
        GateCase{"BackKeyPassesWithoutCover", {{false, [](InputGate& g) { g.Key("Escape"); }}}, "K:Escape"},
        // A finger held when the advert comes up lifts where it was; its own release finds nothing,
        // and after the advert a new press works again.
        GateCase{"AdvertLiftsAHeldFinger",
                 {{false, [](InputGate& g) { g.Down(Source::Keys, kAt10); }},
                  {false, [](InputGate& g) { g.Move(Source::Keys, kAt20); }},
                  {true, [](InputGate& g) { g.Move(Source::Keys, kAt30); }},
                  {true, [](InputGate& g) { g.Up(Source::Keys, kAt30); }},
                  {false, [](InputGate& g) { g.Down(Source::Mouse, kAt30); }}},
                 "D10|M20|U20||D30"},
        // One finger: the holder alone drags and lifts it; a second source cannot press.
        GateCase{"HolderAloneMovesAndLifts",
                 {{false, [](InputGate& g) { g.Down(Source::Mouse, kAt10); }},
                  {false,
                   [](InputGate& g) {
                       g.Tap(Source::Keys, kAt30);
                       g.Move(Source::Keys, kAt30);
                       g.Up(Source::Keys, kAt30);
                       g.Move(Source::Mouse, kAt20);
                   }},
                  {false, [](InputGate& g) { g.Up(Source::Mouse, kAt20); }}},
                 "D10|M20|U20"},
        // A release in the frame of its press is seen one frame later, so the press is seen held.
        GateCase{"ReleaseInThePressFrameWaits",
                 {{false,
                   [](InputGate& g) {
                       g.Down(Source::Touch, kAt10);
                       g.Up(Source::Touch, kAt20);
                   }},
                  {false, nullptr}},
                 "D10|U20"},
        // The window's panels under the mouse hold back a press that starts on them and the hover,
        // never the drag of a finger already down.
        GateCase{"PanelHoldsBackOnlyAPressOnIt",
                 {{false,
                   [](InputGate& g) {
                       g.Down(Source::Mouse, kAt10, true);
                       g.Move(Source::Mouse, kAt10, true);
                   }},
                  {false, [](InputGate& g) { g.Down(Source::Mouse, kAt20); }},
                  {false, [](InputGate& g) { g.Move(Source::Mouse, kAt30, true); }}},
                 "|D20|M30"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputGate, AxesReadZeroWhileTheAdvertIsUp) {
    Input in;
    InputGate gate(in);
    const struct {
        bool modal;
        float given, seen;
    } cases[] = {{false, -1.0f, -1.0f}, {true, -1.0f, 0.0f}, {true, 1.0f, 0.0f}, {false, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        in.BeginFrame();
        gate.BeginFrame(c.modal);
        gate.Axis("Horizontal", c.given);
        EXPECT_EQ(in.GetAxis("Horizontal"), c.seen) << "modal " << c.modal << " given " << c.given;
    }
}

} // namespace
} // namespace fx
