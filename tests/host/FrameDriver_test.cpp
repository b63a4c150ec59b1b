// The frame driver every device runs its frames through: one gate for every source of input (the
// mouse, touch, the keyboard's and the gamepad's finger, a script, the back key), shut alike by the
// advert and by a device's own cover; and the one mapping from a device's points to the picture.
#include "platform/host/FrameDriver.h"
#include "platform/host/Script.h"
#include "platform/core/Input.h"
#include "platform/services/LocalAds.h"
#include "tests/support/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using fx::FrameDriver;
using fx::InputGate;
using fx::Vec2;
using Source = InputGate::Source;

// What reached the game's input, one letter per event ("D", "M", "U", "K" for a key), "|"
// between frames; `at` keeps the pointer's positions.
class Seen : public fx::InputObserver {
  public:
    void OnPointer(Pointer phase, Vec2 p) override {
        words += phase == Pointer::Down ? "D" : phase == Pointer::Move ? "M" : "U";
        at.push_back(p);
    }
    void OnKey(const std::string&) override { words += "K"; }
    std::string words;
    std::vector<Vec2> at;
};

enum class Cover { None, Advert, Card };

// Two frames of one source: what it does in each (the driver and the frame's number).
struct SourceCase {
    const char* name;
    std::function<void(FrameDriver&, fx::Host&, int frame)> input;
    const char* seen; // with nothing over the picture
};

const Vec2 kOnTrack(270, 800);

// A script's press: down in frame 0, up in frame 1, through the driver's gate as the window's
// script does.
void ScriptPress(FrameDriver& d, fx::Host& host, int frame) {
    static const char* kText = "{\"frame\": 0, \"pointer\": \"down\", \"x\": 270, \"y\": 800}\n"
                               "{\"frame\": 1, \"pointer\": \"up\", \"x\": 270, \"y\": 800}\n";
    static fx::Script script;
    std::string error;
    if (frame == 0) {
        script = fx::Script{};
        ASSERT_TRUE(fx::Script::Parse(kText, "press", script, error)) << error;
    }
    ASSERT_TRUE(script.Apply(std::uint64_t(frame), host, error, {}, &d.gate())) << error;
}

const SourceCase kSources[] = {
    {"Mouse",
     [](FrameDriver& d, fx::Host&, int f) {
         if (f == 0)
             d.gate().Down(Source::Mouse, kOnTrack);
         else
             d.gate().Up(Source::Mouse, kOnTrack);
     },
     "D|U"},
    {"Touch",
     [](FrameDriver& d, fx::Host&, int f) {
         if (f == 0)
             d.gate().Down(Source::Touch, kOnTrack);
         else
             d.gate().Up(Source::Touch, kOnTrack);
     },
     "D|U"},
    // Space, Enter and the gamepad's A: a tap on a free point, lifted by itself a frame later.
    {"KeysTap", [](FrameDriver& d, fx::Host&, int f) { d.DriveKeys(0, f == 0); }, "D|U"},
    // The arrows, the d-pad and the stick: the finger goes down and drags while they are held.
    {"KeysSteer", [](FrameDriver& d, fx::Host&, int f) { d.DriveKeys(f == 0 ? 1.0f : 0.0f, false); }, "D|U"},
    {"Script", ScriptPress, "D|U"},
    {"BackKey",
     [](FrameDriver& d, fx::Host&, int f) {
         if (f == 0) d.gate().Key("Escape");
     },
     "K|"},
};

// Runs the two frames of `source` under `cover` in the booted game; what the game's input saw.
std::string Play(const SourceCase& source, Cover cover) {
    fxtest::GameHarness h;
    fx::Host& host = h.host();
    FrameDriver driver(host);
    if (cover == Cover::Advert) {
        host.ads().Load(fx::AdPlacement::Interstitial);
        host.ads().Show(fx::AdPlacement::Interstitial);
        EXPECT_TRUE(host.ads().showing().has_value()) << "the advert did not come up";
    }
    driver.SetCovered(cover == Cover::Card);
    Seen seen;
    host.scene().input().SetObserver(&seen);
    const fx::ScreenLayout layout = fx::ScreenLayout::Fit(540, 960, Vec2(1));
    for (int f = 0; f < 2; ++f) {
        if (f > 0) seen.words += "|";
        driver.BeginInput(layout);
        source.input(driver, host, f);
        driver.RunGame(1.0 / 60.0);
    }
    host.scene().input().SetObserver(nullptr);
    return seen.words;
}

TEST(FrameDriver, EverySourceReachesTheGameOnlyWithNothingOverThePicture) {
    for (const SourceCase& s : kSources) {
        EXPECT_EQ(Play(s, Cover::None), s.seen) << s.name << " with nothing over the picture";
        EXPECT_EQ(Play(s, Cover::Advert), "|") << s.name << " under the advert";
        EXPECT_EQ(Play(s, Cover::Card), "|") << s.name << " under the device's own cover";
    }
}

// A device's point to the picture's pixels: the picture letterboxed in the drawable, the device's
// units scaled to the drawable's pixels (a dense screen), origin top left.
TEST(ScreenLayout, MapsADevicePointOntoThePicture) {
    const struct {
        const char* name;
        int w, h;
        Vec2 scale;
        fx::Viewport vp; // GL's coordinates, origin bottom left
        Vec2 device, seen;
    } cases[] = {
        {"portrait, exact", 540, 960, Vec2(1), {0, 0, 540, 960}, Vec2(10, 20), Vec2(10, 20)},
        // 1080 * 9 / 16 = 607 wide, 607 * 16 / 9 = 1079 high: bars left and right, one row on top.
        {"wide window", 1920, 1080, Vec2(1), {656, 0, 607, 1079}, Vec2(661, 8), Vec2(5, 7)},
        {"tall window", 540, 1200, Vec2(1), {0, 120, 540, 960}, Vec2(5, 125), Vec2(5, 5)},
        {"wide window, two pixels a point",
         1920,
         1080,
         Vec2(2),
         {656, 0, 607, 1079},
         Vec2(331, 4),
         Vec2(6, 7)},
    };
    for (const auto& c : cases) {
        const fx::ScreenLayout s = fx::ScreenLayout::Fit(c.w, c.h, c.scale);
        EXPECT_EQ(s.viewport.x, c.vp.x) << c.name;
        EXPECT_EQ(s.viewport.y, c.vp.y) << c.name;
        EXPECT_EQ(s.viewport.width, c.vp.width) << c.name;
        EXPECT_EQ(s.viewport.height, c.vp.height) << c.name;
        const Vec2 at = s.ToViewport(c.device);
        EXPECT_FLOAT_EQ(at.x, c.seen.x) << c.name;
        EXPECT_FLOAT_EQ(at.y, c.seen.y) << c.name;
        EXPECT_EQ(s.letterboxed(), c.w != c.vp.width || c.h != c.vp.height) << c.name;
    }
}

// In a wide window the game's screen is the picture, not the window: its size, and the keys'
// steering, which drags the finger by a share of the picture's width each frame.
TEST(FrameDriver, AWideWindowsGameScreenIsThePicture) {
    fxtest::GameHarness h;
    FrameDriver driver(h.host());
    Seen seen;
    h.scene().input().SetObserver(&seen);
    const fx::ScreenLayout wide = fx::ScreenLayout::Fit(1920, 1080, Vec2(1));
    for (int f = 0; f < 2; ++f) {
        driver.BeginInput(wide);
        driver.DriveKeys(1.0f, false);
        EXPECT_EQ(h.scene().screenSize, Vec2(607, 1079));
        driver.RunGame(1.0 / 60.0);
    }
    h.scene().input().SetObserver(nullptr);
    ASSERT_EQ(seen.words, "DM");
    EXPECT_NEAR(seen.at[1].x - seen.at[0].x, fx::kKeySteerScreensPerSecond * 607.0f / 60.0f, 1e-3f);
    EXPECT_LT(seen.at[0].x, 607.0f) << "the finger goes down on the picture";
}

} // namespace
