/*
 * Builds the game's sounds from arithmetic alone. SynthesiseClips walks the recipe table, gives
 * each recipe an empty Synth and moves the finished buffer into the bank under the recipe's name,
 * then makes the fallback blip the same way. Recipes layer tones, noise and runs of notes, which
 * all add into one buffer that grows as needed, so the layer that ends last sets the clip's
 * length. Nothing here clamps the sum; the mixer limits it later.
 */
#include "platform/sound/SynthClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace fx {

namespace {

constexpr float kPi = 3.14159265358979f;

enum class Wave { Sine, Square, Triangle, Saw };

float Osc(Wave w, float phase) { // phase in cycles
    // Keeps the fraction of a cycle: 2.25 becomes 0.25, where the sine peaks at 1.
    float p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine:
        return std::sin(2 * kPi * p);
    case Wave::Square:
        return std::tanh(4.0f * std::sin(2 * kPi * p)) * 0.8f; // rounded: less harsh
    case Wave::Triangle:
        // Starts at the top: 1 at p = 0, down to -1 at p = 0.5, then back up.
        return 4.0f * std::abs(p - 0.5f) - 1.0f;
    case Wave::Saw:
        return 2.0f * p - 1.0f;
    }
    return 0;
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

    // Never shrinks the buffer, so a short layer added after a long one cuts nothing off.
    void Ensure(std::size_t n) {
        if (buf.size() < n) buf.resize(n, 0.0f);
    }
    /// A tone from `t0` seconds for `dur` seconds, gliding exponentially from f0 to f1 Hz; attack in
    /// seconds, then a decay shaped by `curve` (1 linear, higher dies faster).
    void Tone(float t0, float dur, float f0, float f1, Wave w, float amp, float attack = 0.005f,
              float curve = 2.0f, float vibrato = 0.0f) {
        auto start = std::size_t(t0 * kSynthRate), n = std::size_t(dur * kSynthRate);
        Ensure(start + n);
        double phase = 0;
        for (std::size_t i = 0; i < n; ++i) {
            float t = float(i) / kSynthRate, u = float(i) / float(n);
            // The glide is even in pitch, not in Hz: 900 to 380 passes about 585 halfway, not 640.
            // Both ends must be above zero for the ratio to work. A vibrato of 0.02 sways the
            // pitch by 2 % either way, six times a second.
            float f = f0 * std::pow(f1 / f0, u) * (1.0f + vibrato * std::sin(2 * kPi * 6.0f * t));
            // Summing the phase step by step keeps the wave continuous while f changes from sample
            // to sample.
            phase += f / kSynthRate;
            // Rise and decay multiply, so the first sample is silent and the last nearly so, which
            // avoids clicks. The floor on attack prevents a division by zero.
            float env = std::min(1.0f, t / std::max(attack, 1e-4f)) * std::pow(1.0f - u, curve);
            buf[start + i] += amp * env * Osc(w, float(phase));
        }
    }
    /// Filtered noise: `tone` 0..1 (low values are darker), decaying with `curve`.
    void Noise(float t0, float dur, float amp, float tone, float curve = 2.0f, float attack = 0.002f) {
        auto start = std::size_t(t0 * kSynthRate), n = std::size_t(dur * kSynthRate);
        Ensure(start + n);
        float lp = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Relies on unsigned wraparound. The top 24 bits, which a float holds exactly, become
            // a value from -1 to just under 1.
            noise = noise * 1664525u + 1013904223u;
            float white = float(noise >> 8) / float(1u << 24) * 2.0f - 1.0f;
            // One-pole low-pass: with tone 1 the raw noise passes through, with 0.08 the output
            // moves only 8 % of the way to each new value.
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
            // Notes overlap when ring exceeds step: four notes 0.11 s apart that ring for 0.35 s
            // last 0.33 + 0.35 = 0.68 s.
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
             // 0.66 s is three steps of 0.22, so this comes in as the fourth note and then sags by
             // a semitone.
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
             // The same notes an octave up (84 + 12 = 96), quieter and shorter.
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
             // Noise takes curve before attack, the reverse of Tone: 3.0 here is the curve, while
             // 0.001 in the tones below is the attack.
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
             // Enters at 0.3 s, three steps of 0.1, so the rhythm runs on unbroken.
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
        {"music",
         [](Synth& s) {
             // 8 s loop at 120 bpm: C, Am, F, G; bass on the beat, arpeggio in eighths. Every note
             // ends inside the loop so it repeats without a click.
             const float chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
             for (int bar = 0; bar < 4; ++bar) {
                 for (int beat = 0; beat < 4; ++beat) {
                     float t = float(bar) * 2.0f + float(beat) * 0.5f;
                     // 24 notes lower is two octaves: the first bar's root 60 gives a bass note of
                     // 36.
                     s.Tone(t, 0.45f, Midi(chords[bar][0] - 24), Midi(chords[bar][0] - 24), Wave::Triangle,
                            0.28f, 0.01f, 1.5f);
                 }
                 for (int e = 0; e < 8; ++e) {
                     float t = float(bar) * 2.0f + float(e) * 0.25f;
                     // The chord index keeps cycling while the second half moves up an octave, so
                     // the first bar plays 60, 64, 67, 60, 76, 79, 72, 76.
                     float n = chords[bar][e % 3] + (e >= 4 ? 12.0f : 0.0f);
                     s.Tone(t, 0.24f, Midi(n), Midi(n), Wave::Sine, 0.12f, 0.01f, 2.0f);
                 }
             }
             // The last note ends at 7.75 + 0.24 = 7.99 s, so silence fills the rest up to 8 x
             // 44100 = 352800 samples. Without it the loop would come round early and the beat
             // would slip.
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
        // A fresh Synth has an empty buffer and the starting noise state, so no clip depends on
        // the others or on their order.
        Synth s;
        recipe(s);
        bank.clips[name] = std::move(s.buf);
    }
    Synth b;
    GenericBlip(b);
    bank.blip = std::move(b.buf);
    return bank;
}

} // namespace fx
