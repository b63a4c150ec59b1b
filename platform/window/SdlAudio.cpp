/*
 * Plays the game's sounds through SDL, with the work split over three threads. A worker
 * synthesises the clips, the thread that calls Update opens the device once they are ready, and
 * SDL's audio thread pulls mixed samples through the callback. The synthDone flag hands the clips
 * over from the worker, and the mixer is given the device's lock to hold off the callback.
 */
#include "platform/window/SdlAudio.h"

#include "platform/core/Log.h"
#include "platform/sound/SoundMixer.h"

#include <SDL.h>

#include <atomic>
#include <thread>

namespace fx {

struct SdlAudio::Impl {
    SoundMixer mixer;
    SDL_AudioDeviceID dev = 0;
    bool audioInit = false;
    int channels = 2;
    std::thread synth;
    std::atomic<bool> synthDone{false};

    /// Joins the synthesis and opens the device (once).
    void FinishStart();

    // len counts bytes: 8192 bytes of stereo floats are 8192 / 4 / 2 = 1024 frames.
    static void Callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        const int frames = len / int(sizeof(float)) / self->channels;
        self->mixer.Mix(reinterpret_cast<float*>(stream), frames, self->channels);
    }
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {}

// The order matters: the worker writes to the mixer and the callback reads from it, so both must
// have ended before impl_ is freed.
SdlAudio::~SdlAudio() {
    if (impl_->synth.joinable()) impl_->synth.join();
    if (impl_->dev) SDL_CloseAudioDevice(impl_->dev);
    if (impl_->audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
    Impl& m = *impl_;
    // Synthesis takes tens of milliseconds: it runs beside the window's start-up, and the device
    // opens once it is done (sounds asked for before then start late, not never).
    m.synth = std::thread([&m] {
        m.mixer.SetClips(SynthesiseClips());
        m.synthDone.store(true, std::memory_order_release);
    });
    return true;
}

// Each way out past the first check starts the mixer, with true only when a device opened. From
// Update the join is brief, as synthDone is already set; from WaitUntilReady it may wait for the
// whole synthesis.
void SdlAudio::Impl::FinishStart() {
    if (mixer.started()) return;
    if (synth.joinable()) synth.join();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log(std::string("audio: no sound device (") + SDL_GetError() + "), playing silent");
        mixer.Start(false);
        return;
    }
    audioInit = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kSynthRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Impl::Callback;
    want.userdata = this;
    // No allowed changes: SDL converts to whatever the device takes.
    dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!dev) {
        Log(std::string("audio: no sound device (") + SDL_GetError() + "), playing silent");
        // Undone here and the flag cleared, so that the destructor does not stop the subsystem a
        // second time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInit = false;
        mixer.Start(false);
        return;
    }
    channels = have.channels;
    const SDL_AudioDeviceID id = dev;
    // SDL opens a device paused, so the callback cannot run until the channel count and the lock
    // are in place.
    mixer.SetLock([id] { SDL_LockAudioDevice(id); }, [id] { SDL_UnlockAudioDevice(id); });
    SDL_PauseAudioDevice(dev, 0);
    mixer.Start(true);
}

bool SdlAudio::hasDevice() const {
    return impl_->dev != 0;
}

void SdlAudio::WaitUntilReady() {
    impl_->FinishStart();
}

std::vector<std::string> SdlAudio::clipNames() const {
    // Before the worker has finished it may still be writing the clips, so the answer is empty;
    // this acquire pairs with its release store.
    if (!impl_->synthDone.load(std::memory_order_acquire)) return {};
    return impl_->mixer.clipNames();
}

float SdlAudio::ClipSeconds(const std::string& name) const {
    if (!impl_->synthDone.load(std::memory_order_acquire)) return 0.0f;
    return impl_->mixer.ClipSeconds(name);
}

int SdlAudio::voiceCount() const {
    return impl_->mixer.voiceCount();
}

void SdlAudio::Play(AudioSource& s) {
    impl_->mixer.Play(s);
}

void SdlAudio::Stop(AudioSource& s) {
    impl_->mixer.Stop(s);
}

void SdlAudio::SetListenerVolume(float v) {
    impl_->mixer.SetListenerVolume(v);
}

void SdlAudio::PlayClip(const std::string& clip, float volume, float pitch) {
    impl_->mixer.PlayClip(clip, volume, pitch);
}

void SdlAudio::SetMusicOn(bool on) {
    impl_->mixer.SetMusicOn(on);
}

void SdlAudio::Update(float dt) {
    Impl& m = *impl_;
    if (!m.mixer.started() && m.synthDone.load(std::memory_order_acquire)) m.FinishStart();
    m.mixer.Update(dt);
}

} // namespace fx
