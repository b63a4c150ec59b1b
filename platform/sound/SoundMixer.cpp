/*
 * Turns the scene's audio sources into mixed output frames. Play and PlayClip add voices, Stop
 * marks them as releasing, and Update, called once a frame, copies source volumes into them and
 * removes the finished ones. Mix reads the same voices on the device's side and advances their
 * positions and fades, so both sides share voices_ and the duck hold. A source played before Start
 * waits in pending_ as an object handle. The tracked_ list ties each source's object to its voice
 * by id, because voices move in their vector as others come and go.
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
    // Emptied before the device check, so without a device the waiting sounds are dropped, not
    // kept.
    waiting.swap(pending_);
    if (!device_) return;
    // Sounds the game played while the clips were being made or the device was opening.
    for (Obj& o : waiting)
        if (GameObject* g = o.get())
            if (AudioSource* src = g->Get<AudioSource>()) Begin(*src);
}

// An unknown name gives the generic blip instead of failing. Voices keep a pointer to the returned
// vector, so the bank must not change while any voice is alive.
const std::vector<float>& SoundMixer::ClipFor(const std::string& name) const {
    auto it = bank_.clips.find(name);
    return it == bank_.clips.end() ? bank_.blip : it->second;
}

// Takes no lock itself: the caller must already hold it. The voice stays in voices_ until its fade
// has run out. A second stop changes nothing, so it cannot restart or lengthen the fade.
void SoundMixer::StopVoice(std::uint64_t id) {
    // A fade, not a cut: a cut mid-wave clicks, and a cut of the music drops the screen to silence.
    for (Voice& v : voices_)
        if (v.id == id && !v.releasing) {
            v.releasing = true;
            const float seconds = v.loop ? tuning_.musicFadeSeconds : tuning_.stopFadeSeconds;
            v.fadeStep = 1.0f / std::max(1.0f, seconds * float(kSynthRate));
        }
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
        // One entry per object, however often it is played before Start, so it begins only once.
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
    // Set even without a device, so the game sees the same duration either way. It is the clip's
    // length at pitch 1; a loop gets a value too large to run out.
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
    std::uint64_t id = nextId_++;
    StartVoice(name, s.volume, s.pitch, s.loop, id);
    Unlock();
    // Outside the lock because Mix never reads tracked_.
    tracked_.push_back(Tracked{o->handle(), id});
}

// The caller holds the lock, since push_back may move the voices while Mix walks them. The pitch
// is fixed here for the voice's life; only the volume is followed later.
void SoundMixer::StartVoice(const std::string& name, float volume, float pitch, bool loop, std::uint64_t id) {
    const std::vector<float>& clip = ClipFor(name);
    Voice v{id, &clip};
    v.step = std::clamp(double(pitch), 0.25, 4.0);
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.loop = loop;
    voices_.push_back(v);
    if (bank_.jingles.count(name)) {
        // The hold counts output samples, so pitch shortens it: a 1.2 s jingle at pitch 2 holds
        // for 0.6 s, while a 0.3 s one is raised to the 0.5 s minimum. A shorter jingle never cuts
        // a longer hold.
        const double seconds = std::max(double(tuning_.duckMinSeconds), double(clip.size()) / kSynthRate / v.step);
        duckHoldSamples_ = std::max(duckHoldSamples_, seconds * kSynthRate);
    }
}

// The voice is not tracked, so Stop and Update's volume following do not reach it; it plays to its
// end.
void SoundMixer::PlayClip(const std::string& name, float volume, float pitch) {
    if (!started_ || !device_) return;
    Lock();
    StartVoice(name, volume, pitch, false, nextId_++);
    Unlock();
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
    listener_.store(std::clamp(v, 0.0f, 1.0f));
}

void SoundMixer::Update(float dt) {
    if (!device_) return;
    Lock();
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        Voice* v = nullptr;
        for (Voice& x : voices_)
            if (x.id == it->voice) v = &x;
        GameObject* o = it->owner.get();
        AudioSource* src = o ? o->Get<AudioSource>() : nullptr;
        // The voice has ended, or its object or source is gone. In the latter case the voice fades
        // on untracked.
        if (!v || v->done || !src) {
            if (v) StopVoice(v->id);
            // `playing` stays as the game left it, as in the simulator, so both run the same game.
            if (src && !src->loop) src->remaining = 0;
            it = tracked_.erase(it);
            continue;
        }
        v->volume = std::clamp(src->volume, 0.0f, 1.0f);
        if (!src->loop) src->remaining = std::max(0.0f, src->remaining - dt);
        ++it;
    }
    // Erased only after the loop above, which holds pointers into voices_.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.done; }),
                  voices_.end());
    Unlock();
}

void SoundMixer::MixVoice(Voice& v, float* out, int frames, int channels, float duckFrom, float duckTo) {
    if (v.done || !v.clip || v.clip->empty()) return;
    const std::vector<float>& c = *v.clip;
    const double size = double(c.size());
    const float g = tuning_.master * listener_.load(std::memory_order_relaxed) * v.volume;
    const bool music = v.loop;
    for (int i = 0; i < frames; ++i) {
        if (v.pos >= size) {
            if (!v.loop) {
                v.done = true;
                return;
            }
            // Subtracting keeps the fraction, so a pitched loop stays in time: with 1000 samples,
            // position 1001.5 becomes 1.5.
            v.pos -= size;
        }
        // Between two samples for a pitch other than 1 (a pitch of 1 lands on the samples).
        const auto at = std::size_t(v.pos);
        const float frac = float(v.pos - double(at));
        // The last sample blends into the first for a loop and holds its own value for a one-shot.
        const std::size_t next = at + 1 < c.size() ? at + 1 : (v.loop ? 0 : at);
        float x = c[at] + (c[next] - c[at]) * frac;
        v.pos += v.step;
        float k = g * v.fade;
        if (music) k *= duckFrom + (duckTo - duckFrom) * float(i) / float(frames);
        if (v.releasing) {
            v.fade -= v.fadeStep;
            if (v.fade <= 0) {
                v.done = true;
                return;
            }
        }
        x *= k;
        for (int ch = 0; ch < channels; ++ch)
            out[i * channels + ch] += x;
    }
}

// Does not call Lock: a device mixing on another thread must hold the lock around this call.
void SoundMixer::Mix(float* out, int frames, int channels) {
    std::fill(out, out + frames * channels, 0.0f);
    if (frames <= 0) return;
    const float blockSeconds = float(frames) / float(kSynthRate);

    // The duck: down while a jingle holds it, back up after, each as a smooth exponential.
    const bool ducked = duckHoldSamples_ > 0;
    duckHoldSamples_ = std::max(0.0, duckHoldSamples_ - frames);
    const float duckFrom = duckGain_;
    const float tau = ducked ? tuning_.duckAttackSeconds : tuning_.duckReleaseSeconds;
    // The exponential makes the speed independent of block size. A 10 ms block with the 0.03 s
    // attack covers about 28% of the way, so 1 falls to about 0.86 when the target is 0.5.
    duckGain_ += ((ducked ? tuning_.duckGain : 1.0f) - duckGain_) * (1.0f - std::exp(-blockSeconds / tau));
    const float duckTo = duckGain_;

    // The calm loop rises as the level's music falls silent (its fade, its stop) and yields when
    // the music plays again; with the music switched off it stays silent.
    float music = 0;
    for (const Voice& v : voices_)
        if (v.loop && !v.done) music = std::max(music, v.volume * v.fade);
    // Music at 0.15 against a threshold of 0.3 gives a target of 0.5; at 0.3 or above the target
    // is 0.
    const float calmTarget = musicOn_.load(std::memory_order_relaxed) ? std::clamp(1.0f - music / tuning_.calmYieldsTo, 0.0f, 1.0f) : 0.0f;
    const float calmFrom = calmGain_;
    const float calmStep = blockSeconds / tuning_.calmFadeSeconds;
    calmGain_ = calmTarget > calmGain_ ? std::min(calmTarget, calmGain_ + calmStep) : std::max(calmTarget, calmGain_ - calmStep);
    auto calm = bank_.clips.find(kCalmLoopClip);
    // The starting gain is tested too, so the block in which the loop falls to silence is still
    // rendered. While silent, calmPos_ stands still and the loop later resumes from there.
    if (calm != bank_.clips.end() && !calm->second.empty() && (calmFrom > 0 || calmGain_ > 0)) {
        const std::vector<float>& c = calm->second;
        const float g = tuning_.master * listener_.load(std::memory_order_relaxed) * tuning_.calmVolume;
        for (int i = 0; i < frames; ++i) {
            const float u = float(i) / float(frames);
            const float k = g * (calmFrom + (calmGain_ - calmFrom) * u) * (duckFrom + (duckTo - duckFrom) * u);
            const float x = c[std::size_t(calmPos_)] * k;
            calmPos_ += 1;
            if (calmPos_ >= double(c.size())) calmPos_ = 0;
            for (int ch = 0; ch < channels; ++ch)
                out[i * channels + ch] += x;
        }
    }

    for (Voice& v : voices_)
        MixVoice(v, out, frames, channels, duckFrom, duckTo);

    // The limiter: the gain drops at once to keep each frame's peak under the ceiling and comes
    // back over the release time, so a pile of loud sounds neither clips nor wraps.
    const float release = 1.0f - std::exp(-1.0f / (tuning_.limitReleaseSeconds * float(kSynthRate)));
    for (int i = 0; i < frames; ++i) {
        float peak = 0;
        for (int ch = 0; ch < channels; ++ch)
            peak = std::max(peak, std::abs(out[i * channels + ch]));
        // A peak of 1.78 pulls the gain down to 0.5. One gain serves all channels of the frame,
        // which keeps their balance.
        if (peak * limitGain_ > tuning_.limitCeiling) limitGain_ = tuning_.limitCeiling / peak;
        for (int ch = 0; ch < channels; ++ch)
            out[i * channels + ch] *= limitGain_;
        // Recovers after the frame is scaled, so the rise cannot push that frame over the ceiling.
        limitGain_ += (1.0f - limitGain_) * release;
    }
}

} // namespace fx
