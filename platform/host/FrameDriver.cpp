/*
 * Carries a frame of the scene from window input through the game step to sound. BeginInput comes
 * first, as it stores the layout whose width DriveKeys needs and begins the gate's frame; RunGame
 * then steps the host. Keys act as one more pointer source behind that gate.
 */
#include "platform/host/FrameDriver.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/host/Host.h"
#include "platform/host/Script.h"
#include "platform/services/LocalAds.h"

#include <algorithm>

namespace fx {

FrameDriver::FrameDriver(Host& host, std::function<double()> clockMs)
    : host_(host), clockMs_(std::move(clockMs)), gate_(host.scene().input()) {}

bool FrameDriver::modal() const {
    return covered_ || host_.ads().showing().has_value();
}

void FrameDriver::AttachSound(AudioBackend& audio) {
    Scene& sc = host_.scene();
    host_.platform().audio = &audio;
    audio.SetListenerVolume(sc.listenerVolume);
    audio.SetMusicOn(sc.musicOn);
    // Loops already marked as playing are started on the new backend; one-shot sounds and inactive
    // objects are skipped.
    for (GameObject* o : sc.AllObjects())
        if (AudioSource* s = o->Get<AudioSource>(); s && s->playing && s->loop && o->activeInHierarchy())
            audio.Play(*s);
}

void FrameDriver::BeginInput(const ScreenLayout& layout, bool paused) {
    layout_ = layout;
    Scene& sc = host_.scene();
    const Viewport& vp = layout.viewport;
    sc.screenSize = Vec2(float(vp.width), float(vp.height));
    sc.safeArea = Vec4(0, 0, float(vp.width), float(vp.height));
    if (!paused) sc.input().BeginFrame();
    gate_.BeginFrame(modal());
}

void FrameDriver::DriveKeys(float steer, bool tap) {
    using Source = InputGate::Source;
    steer = std::clamp(steer, -1.0f, 1.0f);
    if (gate_.heldBy(Source::Keys)) {
        if (steer == 0.0f) {
            gate_.Up(Source::Keys, keysAt_);
        } else {
            // A fixed step per call, scaled for 60 calls a second: full steer on a viewport 1200
            // pixels wide moves 20 pixels times the constant.
            keysAt_.x += steer * kKeySteerScreensPerSecond * float(layout_.viewport.width) / 60.0f;
            gate_.Move(Source::Keys, keysAt_);
        }
        return;
    }
    // Another source holds the pointer, a tap is lifting, or the advert is up.
    if (gate_.held() || gate_.modal()) return;
    // This call only presses; the drag starts from this point on the next one.
    if (steer != 0.0f) {
        keysAt_ = FreeScreenPoint(host_.scene());
        gate_.Down(Source::Keys, keysAt_);
    } else if (tap) {
        gate_.Tap(Source::Keys, FreeScreenPoint(host_.scene()));
    }
}

double FrameDriver::RunGame(double dt) {
    Scene& sc = host_.scene();
    const double t0 = clockMs_ ? clockMs_() : 0.0;
    host_.Frame(dt);
    // Covers the host's frame alone, not the audio update below; 0 without a clock.
    const double ms = clockMs_ ? clockMs_() - t0 : 0.0;
    if (AudioBackend* audio = host_.platform().audio) {
        // Passed on after the frame, so that changes the game made during it reach the backend
        // before its update.
        audio->SetListenerVolume(sc.listenerVolume);
        audio->SetMusicOn(sc.musicOn);
        audio->Update(float(dt));
    }
    return ms;
}

} // namespace fx
