#include "platform/sound/SynthClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace fx {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr double kPiD = 3.14159265358979323846;

enum class Wave { Sine, Square, Triangle, Saw };

// Every periodic voice is a sum of its own harmonics, each left out once it would reach
// kTopHz: nothing is ever above the Nyquist frequency, so nothing folds back as the inharmonic
// buzz that a naive square or saw makes at 44.1 kHz. Harmonics fade out over the octave below
// kTopHz, so a glide that carries one past it does not click.
constexpr double kTopHz = 16000.0, kFadeFromHz = 11000.0;
// Harmonics quieter than this (relative, -80 dB) are not summed: the triangle's fall off fast.
constexpr double kSmallest = 1e-4;
// The most harmonics any voice needs (the lowest note the clips play is above 30 Hz).
constexpr int kMaxHarmonic = 540;

double PartialShare(Wave w, int k) {
    switch (w) {
    case Wave::Sine:
        return k == 1 ? 1.0 : 0.0;
    case Wave::Square: // odd harmonics at 1/k, about the old rounded square's loudness
        return (k % 2) ? 0.75 * 4.0 / (kPiD * k) : 0.0;
    case Wave::Triangle: // odd harmonics at 1/k^2, alternating
        return (k % 2) ? ((k / 2) % 2 ? -1.0 : 1.0) * 8.0 / (kPiD * kPiD * k * k) : 0.0;
    case Wave::Saw: // every harmonic at 1/k
        return (k % 2 ? 2.0 : -2.0) / (kPiD * k) * 0.8;
    }
    return 0.0;
}

/// Each wave's harmonic amplitudes, made once.
const std::vector<double>& Partials(Wave w) {
    static const std::vector<double> tables[4] = {
        [] {
            std::vector<double> t(kMaxHarmonic + 1);
            for (int k = 1; k <= kMaxHarmonic; ++k) t[std::size_t(k)] = PartialShare(Wave::Sine, k);
            return t;
        }(),
        [] {
            std::vector<double> t(kMaxHarmonic + 1);
            for (int k = 1; k <= kMaxHarmonic; ++k) t[std::size_t(k)] = PartialShare(Wave::Square, k);
            return t;
        }(),
        [] {
            std::vector<double> t(kMaxHarmonic + 1);
            for (int k = 1; k <= kMaxHarmonic; ++k) t[std::size_t(k)] = PartialShare(Wave::Triangle, k);
            return t;
        }(),
        [] {
            std::vector<double> t(kMaxHarmonic + 1);
            for (int k = 1; k <= kMaxHarmonic; ++k) t[std::size_t(k)] = PartialShare(Wave::Saw, k);
            return t;
        }()};
    return tables[int(w)];
}

/// The highest harmonic of a wave still above kSmallest.
int LastAudible(Wave w) {
    static const int last[4] = {[] { return 1; }(),
                                [] {
                                    int k = kMaxHarmonic;
                                    while (k > 1 && std::abs(PartialShare(Wave::Square, k)) < kSmallest) --k;
                                    return k;
                                }(),
                                [] {
                                    int k = kMaxHarmonic;
                                    while (k > 1 && std::abs(PartialShare(Wave::Triangle, k)) < kSmallest) --k;
                                    return k;
                                }(),
                                [] {
                                    int k = kMaxHarmonic;
                                    while (k > 1 && std::abs(PartialShare(Wave::Saw, k)) < kSmallest) --k;
                                    return k;
                                }()};
    return last[int(w)];
}

/// One sample of the band-limited wave at the phase angle theta, given as its sine and cosine,
/// for a wave of `hz`.
double Osc(Wave w, double sinTheta, double cosTheta, double hz) {
    if (w == Wave::Sine) return sinTheta;
    const std::vector<double>& share = Partials(w);
    // sin(k theta) by the recurrence s(k + 2d) = 2 cos(2 d theta) s(k) - s(k - 2d), d = 1 for the
    // saw (every harmonic) and 2 for the odd-only waves: two chains side by side, one from
    // harmonic 1 and one from 1 + d, so that the two multiply-adds of a step do not wait on each
    // other.
    const int d = w == Wave::Saw ? 1 : 2;
    const double s1 = sinTheta, c1 = cosTheta;
    const double cos2 = 2.0 * c1 * c1 - 1.0;
    double a0, aPrev, b0, bPrev, c;
    if (d == 1) {
        a0 = s1;                   // sin(theta)
        aPrev = -s1;               // sin(-theta)
        b0 = 2.0 * s1 * c1;        // sin(2 theta)
        bPrev = 0.0;               // sin(0)
        c = 2.0 * cos2;            // 2 cos(2 theta)
    } else {
        const double s3 = s1 * (3.0 - 4.0 * s1 * s1);
        a0 = s1;                   // sin(theta)
        aPrev = -s3;               // sin(-3 theta)
        b0 = s3;                   // sin(3 theta)
        bPrev = -s1;               // sin(-theta)
        c = 2.0 * (2.0 * cos2 * cos2 - 1.0); // 2 cos(4 theta)
    }
    const int top = std::min({kMaxHarmonic, LastAudible(w), int(kTopHz / hz)});
    auto weight = [&](int k) {
        const double f = hz * k, a = share[std::size_t(k)];
        if (f <= kFadeFromHz) return a;
        // Over the fade: a smooth step from 1 at kFadeFromHz to 0 at kTopHz.
        const double u = (f - kFadeFromHz) / (kTopHz - kFadeFromHz);
        return a * (1.0 - u * u * (3.0 - 2.0 * u));
    };
    double sumA = 0.0, sumB = 0.0;
    int k = 1;
    for (; k + d <= top; k += 2 * d) {
        sumA += weight(k) * a0;
        sumB += weight(k + d) * b0;
        const double an = c * a0 - aPrev, bn = c * b0 - bPrev;
        aPrev = a0;
        a0 = an;
        bPrev = b0;
        b0 = bn;
    }
    if (k <= top) sumA += weight(k) * a0;
    return sumA + sumB;
}

/// (1 - u) to the power `curve`, the envelopes' decay; the common powers without pow.
float Decay(float v, float curve) {
    if (curve == 1.0f) return v;
    if (curve == 2.0f) return v * v;
    if (curve == 3.0f) return v * v * v;
    return std::pow(v, curve);
}

// Pitch in Hz: note 69 is 440 and 12 notes more double it, so 81 is 880.
float Midi(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// A tiny additive synthesiser writing mono float samples.
struct Synth {
    std::vector<float> buf;
    // The fixed start value makes a recipe's noise the same on each run; later Noise calls in one
    // recipe carry the sequence on.
    std::uint32_t noise = 22222;

    void Ensure(std::size_t n) {
        if (buf.size() < n) buf.resize(n, 0.0f);
    }
    /// A tone from `t0` seconds for `dur` seconds, gliding exponentially from f0 to f1 Hz; attack in
    /// seconds, then a decay shaped by `curve` (1 linear, higher dies faster).
    void Tone(float t0, float dur, float f0, float f1, Wave w, float amp, float attack = 0.005f,
              float curve = 2.0f, float vibrato = 0.0f) {
        auto start = std::size_t(t0 * kSynthRate), n = std::size_t(dur * kSynthRate);
        Ensure(start + n);
        // The phase as a unit phasor turned by each sample's step: no sine or cosine per sample
        // for a steady note (most of them), two for a gliding one.
        const bool steady = f0 == f1 && vibrato == 0.0f;
        double zr = 1.0, zi = 0.0;
        double cr = std::cos(2.0 * kPiD * f0 / kSynthRate), ci = std::sin(2.0 * kPiD * f0 / kSynthRate);
        for (std::size_t i = 0; i < n; ++i) {
            float t = float(i) / kSynthRate, u = float(i) / float(n);
            float f = f0;
            if (!steady) {
                f = f0 * std::pow(f1 / f0, u) * (1.0f + vibrato * std::sin(2 * kPi * 6.0f * t));
                cr = std::cos(2.0 * kPiD * f / kSynthRate);
                ci = std::sin(2.0 * kPiD * f / kSynthRate);
            }
            float env = std::min(1.0f, t / std::max(attack, 1e-4f)) * Decay(1.0f - u, curve);
            buf[start + i] += amp * env * float(Osc(w, zi, zr, double(f)));
            const double r = zr * cr - zi * ci;
            zi = zr * ci + zi * cr;
            zr = r;
            if ((i & 511) == 511) { // rounding drifts the phasor off the unit circle
                const double len = std::sqrt(zr * zr + zi * zi);
                zr /= len;
                zi /= len;
            }
        }
    }
    /// Filtered noise: `tone` 0..1 (low values are darker), decaying with `curve`.
    void Noise(float t0, float dur, float amp, float tone, float curve = 2.0f, float attack = 0.002f) {
        auto start = std::size_t(t0 * kSynthRate), n = std::size_t(dur * kSynthRate);
        Ensure(start + n);
        float lp = 0;
        for (std::size_t i = 0; i < n; ++i) {
            noise = noise * 1664525u + 1013904223u;
            float white = float(noise >> 8) / float(1u << 24) * 2.0f - 1.0f;
            lp += tone * (white - lp);
            float t = float(i) / kSynthRate, u = float(i) / float(n);
            float env = std::min(1.0f, t / attack) * std::pow(1.0f - u, curve);
            buf[start + i] += amp * env * lp;
        }
    }
    /// Notes one after the other, `step` seconds apart, each ringing for `ring` seconds.
    void Arp(float t0, std::initializer_list<float> notes, float step, float ring, Wave w, float amp) {
        float t = t0;
        for (float n : notes) {
            Tone(t, ring, Midi(n), Midi(n), w, amp, 0.004f, 1.5f);
            t += step;
        }
    }
};

using Recipe = void (*)(Synth&);

// Each sound the game names, short and told apart by ear.
const std::map<std::string, Recipe>& Recipes() {
    static const std::map<std::string, Recipe> r = {
        {"pop", [](Synth& s) { s.Tone(0, 0.07f, 900, 380, Wave::Sine, 0.7f, 0.002f, 2.5f); }},
        {"win",
         [](Synth& s) {
             s.Arp(0, {72, 76, 79, 84}, 0.11f, 0.35f, Wave::Triangle, 0.45f);
         }},
        {"loose",
         [](Synth& s) {
             s.Arp(0, {67, 66, 65}, 0.22f, 0.3f, Wave::Saw, 0.22f);
             s.Tone(0.66f, 0.6f, Midi(64), Midi(63), Wave::Saw, 0.22f, 0.01f, 1.2f, 0.02f);
         }},
        {"purchase",
         [](Synth& s) {
             s.Arp(0, {88, 93}, 0.07f, 0.25f, Wave::Square, 0.3f);
         }},
        {"purchaseFail",
         [](Synth& s) {
             s.Tone(0, 0.12f, 160, 150, Wave::Square, 0.35f, 0.003f, 0.6f);
             s.Tone(0.16f, 0.16f, 150, 130, Wave::Square, 0.35f, 0.003f, 0.6f);
         }},
        {"prize",
         [](Synth& s) {
             s.Tone(0, 0.3f, 400, 1200, Wave::Triangle, 0.3f, 0.01f, 0.8f);
             s.Arp(0.25f, {84, 88, 91, 96}, 0.06f, 0.3f, Wave::Sine, 0.3f);
         }},
        {"rewardCloth",
         [](Synth& s) {
             s.Arp(0, {84, 88, 91}, 0.09f, 0.8f, Wave::Sine, 0.35f);
             s.Arp(0, {96, 100, 103}, 0.09f, 0.5f, Wave::Sine, 0.12f);
         }},
        {"saveTheGirlSound",
         [](Synth& s) {
             s.Arp(0, {79, 84, 88, 91, 96}, 0.1f, 0.4f, Wave::Triangle, 0.4f);
         }},
        {"saveTheGirlFailSound",
         [](Synth& s) {
             s.Arp(0, {76, 72, 69, 64}, 0.16f, 0.4f, Wave::Triangle, 0.4f);
         }},
        {"cageDownSound",
         [](Synth& s) {
             s.Noise(0, 0.12f, 0.5f, 0.6f, 3.0f);
             s.Tone(0, 0.9f, 220, 215, Wave::Sine, 0.3f, 0.001f, 3.0f);
             s.Tone(0, 0.7f, 587, 580, Wave::Sine, 0.18f, 0.001f, 3.0f);
             s.Tone(0, 0.5f, 1329, 1320, Wave::Sine, 0.1f, 0.001f, 3.0f);
         }},
        {"bombCollectSound", [](Synth& s) { s.Tone(0, 0.12f, 420, 1300, Wave::Square, 0.3f, 0.002f, 1.0f); }},
        {"hitSound",
         [](Synth& s) {
             s.Noise(0, 0.09f, 0.6f, 0.35f, 3.0f);
             s.Tone(0, 0.1f, 140, 70, Wave::Sine, 0.6f, 0.001f, 2.0f);
         }},
        {"bombSound",
         [](Synth& s) {
             s.Noise(0, 0.7f, 0.8f, 0.08f, 2.5f);
             s.Tone(0, 0.4f, 90, 35, Wave::Sine, 0.6f, 0.002f, 2.0f);
         }},
        {"explosion",
         [](Synth& s) {
             s.Noise(0, 0.3f, 0.6f, 0.12f, 3.0f);
             s.Tone(0, 0.22f, 120, 45, Wave::Sine, 0.5f, 0.001f, 2.5f);
         }},
        {"gameEndSound",
         [](Synth& s) {
             s.Arp(0, {67, 72, 76}, 0.12f, 0.3f, Wave::Square, 0.25f);
             s.Tone(0.36f, 0.7f, Midi(79), Midi(79), Wave::Square, 0.25f, 0.01f, 1.2f, 0.01f);
         }},
        {"gameEndSound2",
         [](Synth& s) {
             s.Arp(0, {72, 79, 84}, 0.1f, 0.25f, Wave::Triangle, 0.4f);
             s.Arp(0.3f, {84, 88}, 0.1f, 0.6f, Wave::Triangle, 0.4f);
         }},
        {"gameEndSound3",
         [](Synth& s) {
             s.Tone(0, 0.6f, Midi(60), Midi(60), Wave::Saw, 0.18f, 0.02f, 1.0f);
             s.Tone(0, 0.6f, Midi(64), Midi(64), Wave::Saw, 0.18f, 0.02f, 1.0f);
             s.Tone(0, 0.6f, Midi(67), Midi(67), Wave::Saw, 0.18f, 0.02f, 1.0f);
         }},
        {"powerUp", [](Synth& s) { s.Tone(0, 0.45f, 300, 1500, Wave::Square, 0.3f, 0.005f, 0.7f, 0.04f); }},
        {"crack",
         [](Synth& s) {
             s.Noise(0, 0.05f, 0.7f, 0.9f, 2.0f);
             s.Noise(0.04f, 0.08f, 0.4f, 0.6f, 3.0f);
         }},
        {"jumpSound", [](Synth& s) { s.Tone(0, 0.22f, 250, 720, Wave::Triangle, 0.5f, 0.003f, 1.2f); }},
        {"countDown", [](Synth& s) { s.Tone(0, 0.15f, 880, 880, Wave::Sine, 0.55f, 0.003f, 1.0f); }},
        {"kingSound",
         [](Synth& s) {
             for (float n : {48.0f, 55.0f, 60.0f, 64.0f})
                 s.Tone(0, 0.8f, Midi(n), Midi(n), Wave::Saw, 0.12f, 0.05f, 1.0f, 0.006f);
         }},
        {"takla", [](Synth& s) { s.Noise(0, 0.35f, 0.5f, 0.15f, 1.0f, 0.15f); }},
        {"dengeSound", [](Synth& s) { s.Tone(0, 0.45f, 500, 500, Wave::Sine, 0.4f, 0.02f, 1.0f, 0.08f); }},
        {"cannonGetSound",
         [](Synth& s) {
             s.Tone(0, 0.08f, 300, 200, Wave::Square, 0.35f, 0.001f, 2.0f);
             s.Noise(0.1f, 0.1f, 0.5f, 0.3f, 3.0f);
             s.Tone(0.1f, 0.15f, 160, 90, Wave::Sine, 0.5f, 0.001f, 2.0f);
         }},
        {"collectCoin",
         [](Synth& s) {
             s.Arp(0, {83, 88}, 0.06f, 0.28f, Wave::Square, 0.28f);
         }},
        {"explosionPrize",
         [](Synth& s) {
             s.Noise(0, 0.5f, 0.6f, 0.12f, 2.5f);
             s.Arp(0.15f, {91, 95, 98, 103}, 0.05f, 0.25f, Wave::Sine, 0.25f);
         }},
        {"powerTap",
         [](Synth& s) {
             // A short wooden click; the tap's pitch rises with the bar (the source's pitch), so its
             // partials stay low enough to be raised twice over.
             s.Noise(0, 0.012f, 0.35f, 0.5f, 3.0f, 0.0005f);
             s.Tone(0, 0.06f, 1400, 1050, Wave::Sine, 0.5f, 0.001f, 3.0f);
             s.Tone(0, 0.035f, 2800, 2500, Wave::Sine, 0.15f, 0.001f, 3.0f);
         }},
        {"cannonShot",
         [](Synth& s) {
             // A boom: a sharp crack, a low thump falling in pitch and a dark tail.
             s.Noise(0, 0.02f, 0.5f, 0.9f, 2.0f, 0.0005f);
             s.Tone(0, 0.35f, 110, 38, Wave::Sine, 0.7f, 0.001f, 2.0f);
             s.Tone(0, 0.12f, 220, 90, Wave::Triangle, 0.25f, 0.001f, 2.0f);
             s.Noise(0, 0.5f, 0.6f, 0.06f, 2.5f);
         }},
        {"countTick", [](Synth& s) { s.Tone(0, 0.03f, 2000, 1900, Wave::Sine, 0.3f, 0.001f, 3.0f); }},
        {"countDone",
         [](Synth& s) {
             s.Arp(0, {84, 91}, 0.05f, 0.3f, Wave::Sine, 0.35f);
             s.Tone(0.05f, 0.35f, Midi(103), Midi(103), Wave::Sine, 0.1f, 0.002f, 2.0f);
         }},
        {"calmLoop",
         [](Synth& s) {
             // 16 s at a slow pace under the screens between runs: soft chords of sines an octave
             // apart (C, Am, F, G, 4 s each), a low root and a bell every beat. Every note ends inside the
             // loop, and the first chord's fade-in meets the last one's tail.
             const float chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
             for (int bar = 0; bar < 4; ++bar) {
                 const float t = float(bar) * 4.0f;
                 for (float n : chords[bar]) {
                     s.Tone(t, 4.0f, Midi(n), Midi(n), Wave::Sine, 0.07f, 0.8f, 1.0f);
                     s.Tone(t, 4.0f, Midi(n - 12), Midi(n - 12), Wave::Sine, 0.035f, 0.8f, 1.0f);
                 }
                 s.Tone(t, 3.9f, Midi(chords[bar][0] - 24), Midi(chords[bar][0] - 24), Wave::Sine, 0.12f, 0.3f, 1.2f);
                 for (int beat = 0; beat < 4; ++beat) {
                     const float n = chords[bar][(beat * 2) % 3] + 12.0f;
                     s.Tone(t + float(beat), 0.9f, Midi(n), Midi(n), Wave::Sine, 0.05f, 0.004f, 3.0f);
                 }
             }
             s.Ensure(std::size_t(16.0f * kSynthRate));
             s.buf.resize(std::size_t(16.0f * kSynthRate));
         }},
        {"music",
         [](Synth& s) {
             // 8 s loop at 120 bpm: C, Am, F, G; bass on the beat, arpeggio in eighths. Every note
             // ends inside the loop so it repeats without a click.
             const float chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
             for (int bar = 0; bar < 4; ++bar) {
                 for (int beat = 0; beat < 4; ++beat) {
                     float t = float(bar) * 2.0f + float(beat) * 0.5f;
                     s.Tone(t, 0.45f, Midi(chords[bar][0] - 24), Midi(chords[bar][0] - 24), Wave::Triangle,
                            0.28f, 0.01f, 1.5f);
                 }
                 for (int e = 0; e < 8; ++e) {
                     float t = float(bar) * 2.0f + float(e) * 0.25f;
                     float n = chords[bar][e % 3] + (e >= 4 ? 12.0f : 0.0f);
                     s.Tone(t, 0.24f, Midi(n), Midi(n), Wave::Sine, 0.12f, 0.01f, 2.0f);
                 }
             }
             s.Ensure(std::size_t(8.0f * kSynthRate));
             s.buf.resize(std::size_t(8.0f * kSynthRate));
         }},
    };
    return r;
}

void GenericBlip(Synth& s) {
    s.Tone(0, 0.08f, 660, 620, Wave::Sine, 0.5f, 0.002f, 2.0f);
}

} // namespace

SynthBank SynthesiseClips() {
    SynthBank bank;
    for (const auto& [name, recipe] : Recipes()) {
        Synth s;
        recipe(s);
        bank.clips[name] = std::move(s.buf);
    }
    // The jingles and the big hits: the music gives way under them.
    for (const char* j : {"win", "loose", "rewardCloth", "prize", "saveTheGirlSound", "saveTheGirlFailSound",
                          "gameEndSound", "gameEndSound2", "gameEndSound3", "kingSound", "bombSound",
                          "explosionPrize", "countDone"})
        bank.jingles.insert(j);
    Synth b;
    GenericBlip(b);
    bank.blip = std::move(b.buf);
    return bank;
}

std::vector<float> SynthesiseWave(const std::string& wave, float hz, float seconds) {
    const Wave w = wave == "square" ? Wave::Square : wave == "triangle" ? Wave::Triangle : wave == "saw" ? Wave::Saw : Wave::Sine;
    std::vector<float> out(std::size_t(seconds * kSynthRate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double theta = 2.0 * kPiD * double(hz) * double(i) / kSynthRate;
        out[i] = float(Osc(w, std::sin(theta), std::cos(theta), double(hz)));
    }
    return out;
}

} // namespace fx
