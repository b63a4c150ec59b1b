// The sound's costs: making every clip at start-up (on a worker thread beside the window's
// start-up: the device opens once it is done, so it bounds how late the first sounds are), and one
// device block of the mix (1024 stereo frames, the audio thread's work per callback) with the
// music, the calm loop and eight sounds playing, one of them pitched.
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/sound/SoundMixer.h"
#include "platform/sound/SynthClips.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_SynthesiseClips(benchmark::State& state) {
    for (auto _ : state) {
        fx::SynthBank bank = fx::SynthesiseClips();
        benchmark::DoNotOptimize(bank.clips.size());
    }
}
BENCHMARK(BM_SynthesiseClips)->Unit(benchmark::kMillisecond);

void BM_MixBlock(benchmark::State& state) {
    fx::Scene scene;
    fx::SoundMixer mixer;
    mixer.SetClips(fx::SynthesiseClips());
    mixer.Start(true);
    fx::GameObject* o = scene.CreateObject("music");
    auto& music = o->Add<fx::AudioSource>();
    music.clip = "music";
    music.loop = true;
    music.volume = 0.2f; // the calm loop rises under it too
    mixer.Play(music);
    std::vector<float> out(2048);
    int block = 0;
    for (auto _ : state) {
        state.PauseTiming();
        mixer.Update(1.0f / 60);
        // Eight sounds again every 20 blocks (0.46 s): about that many play at any time.
        if (block++ % 20 == 0) {
            for (const char* c : {"explosion", "hitSound", "bombCollectSound", "pop", "crack", "cannonShot", "collectCoin"})
                mixer.PlayClip(c, 0.8f, 1.0f);
            mixer.PlayClip("powerTap", 0.8f, 1.4f);
        }
        state.ResumeTiming();
        mixer.Mix(out.data(), 1024, 2);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBlock)->Unit(benchmark::kMicrosecond);

} // namespace
