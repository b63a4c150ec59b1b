/*
 * Turns the scene's audio sources into voices and mixes them into the device's buffer. Play queues
 * the source's object until Start has run, then goes straight to Begin, which adds a voice and a
 * tracked entry joined by one id. Update copies volumes in and erases finished voices, while Mix
 * moves positions on and marks voices done without erasing them. Mix takes no lock itself, so a
 * device that runs it on another thread must hold the lock around the call.
 */
#include "platform/sound/SoundMixer.h"

#include "platform/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace fx {

void SoundMixer::Start(bool device) {
    if (started_) return;
    started_ = true;
    device_ = device;
    std::vector<Obj> waiting;
    // Emptied even when there is no device; the waiting sounds are then dropped.
    waiting.swap(pending_);
    if (!device_) return;
    // Sounds the game played while the clips were being made or the device was opening.
    for (Obj& o : waiting)
        if (GameObject* g = o.get())
            if (AudioSource* src = g->Get<AudioSource>()) Begin(*src);
}

const std::vector<float>& SoundMixer::ClipFor(const std::string& name) const {
    auto it = bank_.clips.find(name);
    // Begin keeps a pointer to this vector, so the bank must not be replaced while voices exist.
    return it == bank_.clips.end() ? bank_.blip : it->second;
}

void SoundMixer::StopVoice(std::uint64_t id) {
    // Only marks the voice, under the caller's lock; Update erases it.
    for (Voice& v : voices_)
        if (v.id == id) v.done = true;
}

std::vector<std::string> SoundMixer::clipNames() const {
    std::vector<std::string> out;
    for (const auto& c : bank_.clips)
        out.push_back(c.first);
    return out;
}

float SoundMixer::ClipSeconds(const std::string& name) const {
    return float(ClipFor(name).size()) / float(kSynthRate);
}

void SoundMixer::Play(AudioSource& s) {
    GameObject* o = s.owner();
    if (!o) return;
    if (!started_) {
        // A source played several times before Start is queued once.
        if (std::none_of(pending_.begin(), pending_.end(), [o](const Obj& p) { return p.get() == o; }))
            pending_.push_back(o->handle());
        return;
    }
    Begin(s);
}

void SoundMixer::Begin(AudioSource& s) {
    GameObject* o = s.owner();
    const std::string& name = s.clip.empty() ? o->name() : s.clip;
    const std::vector<float>& clip = ClipFor(name);
    // Set even without a device. 22050 samples give 0.5 s; a loop gets a practically endless
    // value.
    s.remaining = s.loop ? 1e9f : float(clip.size()) / float(kSynthRate);
    if (!device_) return;
    Lock();
    // Playing again restarts: a source has one voice.
    for (auto it = tracked_.begin(); it != tracked_.end();)
        if (it->owner.get() == o) {
            StopVoice(it->voice);
            it = tracked_.erase(it);
        } else {
            ++it;
        }
    // Ids are not reused, so an entry still finds its voice after voices_ shifts or grows.
    std::uint64_t id = nextId_++;
    voices_.push_back(Voice{id, &clip, 0, std::clamp(s.volume, 0.0f, 1.0f), s.loop, false});
    Unlock();
    tracked_.push_back(Tracked{o->handle(), id});
}

void SoundMixer::Stop(AudioSource& s) {
    s.remaining = 0;
    GameObject* o = s.owner();
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [o](const Obj& p) { return p.get() == o; }),
        pending_.end());
    if (!device_ || !o) return;
    Lock();
    for (auto it = tracked_.begin(); it != tracked_.end();)
        if (it->owner.get() == o) {
            StopVoice(it->voice);
            it = tracked_.erase(it);
        } else {
            ++it;
        }
    Unlock();
}

void SoundMixer::SetListenerVolume(float v) {
    // Atomic, so Mix can read it without this call taking the lock.
    listener_.store(std::clamp(v, 0.0f, 1.0f));
}

void SoundMixer::Update(float dt) {
    if (!device_) return;
    Lock();
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        Voice* v = nullptr;
        // The pointer stays valid for this pass because erasing waits until after the loop.
        for (Voice& x : voices_)
            if (x.id == it->voice) v = &x;
        GameObject* o = it->owner.get();
        AudioSource* src = o ? o->Get<AudioSource>() : nullptr;
        if (!v || v->done || !src) {
            if (v) v->done = true;
            // `playing` stays as the game left it, as in the simulator, so both run the same game.
            if (src && !src->loop) src->remaining = 0;
            it = tracked_.erase(it);
            continue;
        }
        v->volume = std::clamp(src->volume, 0.0f, 1.0f);
        if (!src->loop) src->remaining = std::max(0.0f, src->remaining - dt);
        ++it;
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done; }),
                  voices_.end());
    Unlock();
}

void SoundMixer::Mix(float* out, int frames, int channels) {
    std::fill(out, out + frames * channels, 0.0f);
    const float master = 0.7f * listener_.load(std::memory_order_relaxed);
    for (Voice& v : voices_) {
        if (v.done || !v.clip || v.clip->empty()) continue;
        const std::vector<float>& c = *v.clip;
        // A full-scale sample at full volumes gives 0.7 here and about 0.60 after tanh; two such
        // voices give 1.4 and about 0.89.
        const float g = master * v.volume;
        for (int i = 0; i < frames; ++i) {
            // Checked before reading, so a loop wraps to sample 0 without a gap and a plain clip
            // plays its last sample.
            if (v.pos >= c.size()) {
                if (!v.loop) {
                    v.done = true;
                    break;
                }
                v.pos = 0;
            }
            float x = c[v.pos++] * g;
            for (int ch = 0; ch < channels; ++ch)
                out[i * channels + ch] += x;
        }
    }
    // Soft limit so that several loud sounds at once do not wrap or crackle.
    for (int i = 0; i < frames * channels; ++i)
        out[i] = std::tanh(out[i]);
}

} // namespace fx
