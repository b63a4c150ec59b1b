#pragma once
// Every sound the game names (and the looping music tracks), synthesised in code so that no asset
// files are needed: mono float samples at kSynthRate. Unknown names get the generic blip. Every
// periodic voice is band-limited (summed from harmonics below 16 kHz), so nothing aliases.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fx {

inline constexpr int kSynthRate = 44100;

struct SynthBank {
    std::map<std::string, std::vector<float>> clips;
    std::vector<float> blip;
    /// Clips the music ducks under (jingles and big hits).
    std::set<std::string> jingles;
};

/// The calm loop the mixer plays under the screens where no music plays.
inline constexpr const char* kCalmLoopClip = "calmLoop";

/// One cycle-exact test voice for checks of the oscillators: `seconds` of the named wave
/// ("sine", "square", "triangle", "saw") at `hz`, full level, no envelope.
std::vector<float> SynthesiseWave(const std::string& wave, float hz, float seconds);

/// Makes every clip (tens of milliseconds of work).
SynthBank SynthesiseClips();

} // namespace fx
