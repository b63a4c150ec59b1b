#pragma once
// The page's sound device: the same synthesised clips and mixer as the window (platform/sound),
// played through Web Audio. Browsers start sound only after a gesture, so the output opens on the
// first tap, click or key; sounds played before then (the music on awake) start at that moment.
// While the page is hidden the output is suspended.
#include "platform/audio/AudioSource.h"
#include "platform/sound/SoundMixer.h"

#include <vector>

namespace fx {

class WebAudio : public AudioBackend {
  public:
    WebAudio();
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    /// Makes the clips and waits for the first gesture to open the output.
    void Arm();
    /// Suspends the output (hidden page) or resumes it.
    void SetSuspended(bool suspended);

    void Play(AudioSource& s) override { mixer_.Play(s); }
    void Stop(AudioSource& s) override { mixer_.Stop(s); }
    void SetListenerVolume(float v) override { mixer_.SetListenerVolume(v); }
    void PlayClip(const std::string& clip, float volume, float pitch) override { mixer_.PlayClip(clip, volume, pitch); }
    void SetMusicOn(bool on) override { mixer_.SetMusicOn(on); }
    void Update(float dt) override { mixer_.Update(dt); }

    bool hasDevice() const { return mixer_.hasDevice(); }
    int voiceCount() const { return mixer_.voiceCount(); }

    /// From the page: the output opened at `sampleRate` (0: no Web Audio).
    void Opened(int sampleRate);
    /// From the page's audio callback: `frames` interleaved frames, valid until the next call.
    const float* Mix(int frames, int channels);

  private:
    SoundMixer mixer_;
    std::vector<float> buffer_;
};

} // namespace fx
