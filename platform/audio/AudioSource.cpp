/*
 * Starts and stops a source: the playing flag changes first, so it holds even without a scene or
 * sound backend, and the backend is called only when both exist.
 */
#include "platform/audio/AudioSource.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/Platform.h"

namespace fx {

void AudioSource::Play() {
    playing = true;
    GameObject* o = owner();
    if (!o || !o->scene()) return;
    Scene& s = *o->scene();
    // Silent runs count too; a source without a clip name counts under its object's name.
    s.counters().sounds[clip.empty() ? o->name() : clip]++;
    if (Platform* p = s.platformOrNull(); p && p->audio) p->audio->Play(*this);
}

void AudioSource::Stop() {
    playing = false;
    GameObject* o = owner();
    if (!o || !o->scene()) return;
    if (Platform* p = o->scene()->platformOrNull(); p && p->audio) p->audio->Stop(*this);
}

bool AudioSource::isPlaying() const { return playing; }

} // namespace fx
