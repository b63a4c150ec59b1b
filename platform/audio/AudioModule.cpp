// The audio source's part in the engine: how content makes one, and the wake call that starts a
// play-on-awake sound each time its object becomes active (after the object's Awake, which may
// switch it off; see Scene::OnActivated).
#include "platform/audio/AudioSource.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/GameObject.h"

namespace fx {

namespace {

// "audio": {"clip": "pop", "volume": 1, "loop": false, "playOnAwake": false}; the clip defaults
// to the object's name.
void ReadAudio(ContentReader& in, const ContentJson& j, GameObject& o) {
    auto& s = o.Add<AudioSource>();
    const std::string at = "audio.";
    s.clip = in.Value(j, "clip", o.name(), at);
    s.volume = in.Value(j, "volume", 1.0f, at);
    s.loop = in.Value(j, "loop", false, at);
    s.playOnAwake = in.Value(j, "playOnAwake", false, at);
}

} // namespace

void RegisterAudioModule() {
    ComponentType t;
    t.name = "audio";
    t.members = {"clip", "volume", "loop", "playOnAwake", "comment"};
    t.read = ReadAudio;
    t.wakes = [](const Component& c) { return static_cast<const AudioSource&>(c).playOnAwake; };
    t.wake = [](Component& c) { static_cast<AudioSource&>(c).Play(); };
    ComponentTypes::Register<AudioSource>(std::move(t));
}

} // namespace fx
