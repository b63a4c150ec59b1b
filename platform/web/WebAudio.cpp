/*
 * Connects the page's audio callbacks to one mixer through a global pointer to the newest
 * WebAudio. Arm hands the mixer its clips before it asks the page for an output. The page then
 * reports the output's rate through Opened, which starts the mixer with or without a device, and
 * pulls samples through Mix.
 */
#include "platform/web/WebAudio.h"

#include "platform/core/Log.h"

#include <emscripten/emscripten.h>

#include <string>

extern "C" {
void fxjs_audio_arm(int sampleRate);
void fxjs_audio_suspend(int suspended);
}

namespace fx {

namespace {
WebAudio* gAudio = nullptr; // the page has one output; its callbacks find it here
}

WebAudio::WebAudio() {
    gAudio = this;
}

WebAudio::~WebAudio() {
    // Only the current instance clears the pointer, so destroying an older one leaves its
    // successor connected.
    if (gAudio == this) gAudio = nullptr;
}

void WebAudio::Arm() {
    mixer_.SetClips(SynthesiseClips());
    fxjs_audio_arm(kSynthRate);
}

void WebAudio::SetSuspended(bool suspended) {
    fxjs_audio_suspend(suspended ? 1 : 0);
}

void WebAudio::Opened(int sampleRate) {
    if (sampleRate <= 0) {
        Log("audio: no Web Audio in this browser, playing silent");
        mixer_.Start(false);
        return;
    }
    if (sampleRate != kSynthRate)
        Log("audio: the output runs at " + std::to_string(sampleRate) + " Hz, the clips at " +
            std::to_string(kSynthRate) + " Hz");
    mixer_.Start(true);
}

const float* WebAudio::Mix(int frames, int channels) {
    // 128 frames in stereo take 256 floats; growing the buffer may move it, which ends earlier
    // pointers.
    buffer_.resize(std::size_t(frames) * std::size_t(channels));
    mixer_.Mix(buffer_.data(), frames, channels);
    return buffer_.data();
}

} // namespace fx

extern "C" EMSCRIPTEN_KEEPALIVE void fx_web_audio_opened(int sampleRate) {
    if (fx::gAudio) fx::gAudio->Opened(sampleRate);
}

extern "C" EMSCRIPTEN_KEEPALIVE const float* fx_web_audio_mix(int frames, int channels) {
    if (!fx::gAudio) {
        static std::vector<float> silence;
        silence.assign(std::size_t(frames) * std::size_t(channels), 0.0f);
        return silence.data();
    }
    return fx::gAudio->Mix(frames, channels);
}
