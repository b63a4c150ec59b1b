#pragma once
// Every sound the game names (and a looping music track), synthesised in code so that no asset
// files are needed: mono float samples at kSynthRate. Unknown names get the generic blip.
#include <map>
#include <string>
#include <vector>

namespace fx {

inline constexpr int kSynthRate = 44100;

struct SynthBank {
    std::map<std::string, std::vector<float>> clips;
    std::vector<float> blip;
};

/// Makes every clip (tens of milliseconds of work).
SynthBank SynthesiseClips();

} // namespace fx
