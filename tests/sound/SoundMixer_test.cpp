// The synthesised voices and the mixer: the oscillators are band-limited (a spectrum shows
// nothing between a voice's harmonics), the limiter keeps the sum under its ceiling, the music
// ducks under a jingle and comes back, a stop fades instead of cutting, the calm loop rises where
// no music plays, and a source's pitch sets its rate.
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/sound/SoundMixer.h"
#include "platform/sound/SynthClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// An in-place radix-2 FFT (n a power of two).
void Fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * kPi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// The loudest spectral line that lies away from every harmonic of `hz`, in dB below the
// strongest line: a Blackman-Harris window (side lobes under -92 dB) over 32768 samples.
double WorstBetweenHarmonics(const std::vector<float>& x, double hz) {
    const std::size_t n = 32768;
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2 * kPi * double(i) / double(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = x[i] * w;
    }
    Fft(a);
    const double binHz = double(fx::kSynthRate) / double(n);
    double top = 0;
    for (std::size_t b = 0; b < n / 2; ++b)
        top = std::max(top, std::abs(a[b]));
    double worst = 0;
    for (std::size_t b = 1; b < n / 2; ++b) {
        const double f = double(b) * binHz;
        const double k = std::round(f / hz);
        if (std::abs(f - k * hz) < 8 * binHz) continue; // the main lobe of a harmonic (or of DC)
        worst = std::max(worst, std::abs(a[b]));
    }
    return 20 * std::log10(std::max(worst, 1e-30) / top);
}

TEST(Oscillators, NothingBetweenTheHarmonics) {
    struct Case {
        const char* wave;
        float hz;
    };
    // High notes are where a naive wave folds most of its partials back.
    const Case cases[] = {{"square", 440.0f},   {"square", 1318.5f}, {"square", 3520.0f}, {"saw", 987.8f},
                          {"saw", 2793.0f},     {"triangle", 1760.0f}, {"sine", 5000.0f}};
    for (const Case& c : cases) {
        const std::vector<float> x = fx::SynthesiseWave(c.wave, c.hz, 0.8f);
        const double worst = WorstBetweenHarmonics(x, c.hz);
        EXPECT_LT(worst, -60.0) << c.wave << " at " << c.hz << " Hz: a line between its harmonics at " << worst << " dB";
        // The wave is there at all: its fundamental carries most of it.
        double sum = 0;
        for (float v : x)
            sum += double(v) * double(v);
        EXPECT_GT(std::sqrt(sum / double(x.size())), 0.3) << c.wave;
    }
}

TEST(Oscillators, TheCheckCatchesANaiveSquare) {
    // The same check on a square made by taking the sine's sign, as the old voices did in effect:
    // its folded partials stand far above -60 dB.
    std::vector<float> naive(std::size_t(0.8f * fx::kSynthRate));
    for (std::size_t i = 0; i < naive.size(); ++i)
        naive[i] = std::sin(2 * kPi * 3520.0 * double(i) / fx::kSynthRate) >= 0 ? 0.75f : -0.75f;
    EXPECT_GT(WorstBetweenHarmonics(naive, 3520.0), -40.0);
}

TEST(Oscillators, EveryClipIsMadeAndStaysInRange) {
    const fx::SynthBank bank = fx::SynthesiseClips();
    for (const char* name : {"powerTap", "cannonShot", "countTick", "countDone", "calmLoop", "music", "pop"}) {
        auto it = bank.clips.find(name);
        ASSERT_NE(it, bank.clips.end()) << name;
        ASSERT_FALSE(it->second.empty()) << name;
        float peak = 0;
        for (float v : it->second)
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LT(peak, 1.5f) << name;
    }
    // The loops repeat without a jump: the last sample meets the first.
    for (const char* loop : {"calmLoop", "music"}) {
        const std::vector<float>& c = bank.clips.at(loop);
        EXPECT_LT(std::abs(c.back() - c.front()), 0.02f) << loop;
    }
}

// A mixer over hand-made clips: constants, so every level can be read off the output.
struct MixFixture {
    fx::Scene scene;
    fx::SoundMixer mixer;
    explicit MixFixture(bool calm = false) {
        fx::SynthBank bank;
        bank.clips["loud"] = std::vector<float>(44100, 1.0f);
        bank.clips["half"] = std::vector<float>(44100, 0.5f);
        bank.clips["tenth"] = std::vector<float>(4410, 0.1f);
        bank.clips["jingle"] = std::vector<float>(22050, 0.0f); // silent: only the music is heard
        bank.jingles.insert("jingle");
        if (calm) bank.clips[fx::kCalmLoopClip] = std::vector<float>(44100, 0.4f);
        mixer.SetClips(std::move(bank));
        mixer.Start(true);
    }
    fx::AudioSource& Source(const std::string& clip, bool loop, float volume = 1.0f) {
        fx::GameObject* o = scene.CreateObject(clip);
        auto& s = o->Add<fx::AudioSource>();
        s.clip = clip;
        s.loop = loop;
        s.volume = volume;
        return s;
    }
    /// `seconds` of mono output.
    std::vector<float> Run(float seconds) {
        std::vector<float> out;
        const int block = 512;
        std::vector<float> buf(block);
        for (int left = int(seconds * fx::kSynthRate); left > 0; left -= block) {
            mixer.Mix(buf.data(), block, 1);
            out.insert(out.end(), buf.begin(), buf.end());
        }
        return out;
    }
};

float Peak(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i)
        p = std::max(p, std::abs(x[i]));
    return p;
}

TEST(SoundMixer, TheLimiterHoldsTheCeilingAndLeavesQuietSoundsAlone) {
    struct Case {
        int voices;
        const char* clip;
        bool limited;
    };
    const Case cases[] = {{1, "tenth", false}, {1, "loud", false}, {2, "loud", true}, {12, "loud", true}};
    for (const Case& c : cases) {
        MixFixture f;
        for (int i = 0; i < c.voices; ++i)
            f.mixer.PlayClip(c.clip, 1.0f, 1.0f);
        const std::vector<float> out = f.Run(0.08f);
        const float ceiling = f.mixer.tuning().limitCeiling;
        EXPECT_LE(Peak(out), ceiling + 1e-5f) << c.voices << " x " << c.clip;
        const float raw = f.mixer.tuning().master * float(c.voices) * (c.clip[0] == 't' ? 0.1f : 1.0f);
        if (c.limited)
            EXPECT_GT(Peak(out), ceiling * 0.98f) << "held near the ceiling, not crushed";
        else
            EXPECT_NEAR(out[100], raw, 1e-5f) << c.voices << " x " << c.clip << " passes as it is";
    }
}

TEST(SoundMixer, TheMusicDucksUnderAJingleAndComesBack) {
    MixFixture f;
    fx::AudioSource& music = f.Source("half", true, 1.0f);
    f.mixer.Play(music);
    const float full = f.mixer.tuning().master * 0.5f;
    std::vector<float> before = f.Run(0.2f);
    EXPECT_NEAR(before.back(), full, 1e-4f);
    f.mixer.PlayClip("jingle", 1.0f, 1.0f); // half a second long: held for the 0.5 s minimum
    std::vector<float> during = f.Run(0.45f);
    // Down to about -6 dB within a tenth of a second, and held there.
    const std::size_t tenth = fx::kSynthRate / 10;
    for (std::size_t i = tenth; i < during.size(); i += 512)
        EXPECT_NEAR(during[i] / full, 0.5f, 0.05f) << "at " << i;
    // Never a cut: the music does not drop below the duck.
    EXPECT_GT(*std::min_element(during.begin(), during.end()), full * 0.45f);
    std::vector<float> after = f.Run(1.2f);
    EXPECT_NEAR(after.back() / full, 1.0f, 0.02f) << "back up after the jingle";
}

TEST(SoundMixer, AStopFadesOutInsteadOfCutting) {
    struct Case {
        bool loop;
        float gone; // seconds after which nothing is left
    };
    for (const Case c : {Case{true, 0.5f}, Case{false, 0.03f}}) {
        MixFixture f;
        fx::AudioSource& s = f.Source("half", c.loop);
        f.mixer.Play(s);
        f.Run(0.05f);
        f.mixer.Stop(s);
        std::vector<float> out = f.Run(c.gone + 0.05f);
        EXPECT_GT(out[8], 0.0f) << "the first samples after the stop still sound (loop " << c.loop << ")";
        for (std::size_t i = 1; i < out.size(); ++i)
            ASSERT_LE(out[i], out[i - 1] + 1e-6f) << "the fade only falls (loop " << c.loop << ")";
        EXPECT_EQ(Peak(out, std::size_t(c.gone * fx::kSynthRate)), 0.0f) << "silent in the end (loop " << c.loop << ")";
    }
}

TEST(SoundMixer, TheCalmLoopFillsTheSilenceWhereNoMusicPlays) {
    struct Case {
        bool music;
        bool musicOn;
        bool calm;
    };
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        MixFixture f(true);
        f.mixer.SetMusicOn(c.musicOn);
        if (c.music) f.mixer.Play(f.Source("tenth", true, 0.65f));
        const std::vector<float> out = f.Run(1.5f);
        const float calmFull = f.mixer.tuning().master * f.mixer.tuning().calmVolume * 0.4f;
        const float musicPart = c.music ? f.mixer.tuning().master * 0.65f * 0.1f : 0.0f;
        EXPECT_NEAR(out.back() - musicPart, c.calm ? calmFull : 0.0f, 1e-3f)
            << "music " << c.music << ", switch " << c.musicOn;
        EXPECT_LT(std::abs(out[10]) , calmFull * 0.05f + musicPart + 1e-4f) << "it rises, it does not jump in";
    }
}

TEST(SoundMixer, TheCalmLoopRisesWhenTheMusicStops) {
    MixFixture f(true);
    fx::AudioSource& music = f.Source("tenth", true, 0.65f);
    f.mixer.Play(music);
    f.Run(0.5f);
    EXPECT_LT(f.mixer.calmLevel(), 0.01f);
    f.mixer.Stop(music);
    f.Run(1.5f);
    EXPECT_GT(f.mixer.calmLevel(), 0.99f);
}

TEST(SoundMixer, PitchSetsTheRate) {
    for (float pitch : {0.5f, 1.0f, 2.0f}) {
        MixFixture f;
        f.mixer.PlayClip("tenth", 1.0f, pitch); // 4410 samples at pitch 1
        const std::vector<float> out = f.Run(0.3f);
        std::size_t last = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i] != 0.0f) last = i;
        EXPECT_NEAR(double(last + 1), 4410.0 / pitch, 2.0) << "pitch " << pitch;
    }
}

} // namespace
