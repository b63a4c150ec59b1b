#pragma once
// Inside the desktop window (platform/window/Window.h): everything one run of the window owns,
// shared by the window's loop (Window.cpp) and the render benchmark (RenderBench.cpp), which opens
// the same window. Only the window's files include this.
#include "platform/host/FrameDriver.h"
#include "platform/host/Script.h"
#include "platform/host/ScriptRecorder.h"
#include "platform/render/gl/GlReadback.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/UiPainter.h"
#include "platform/render/model/FxLayer.h"
#include "platform/window/FrameStats.h"
#include "platform/window/GlDriverPreload.h"
#include "platform/window/SdlAudio.h"
#include "platform/window/VirtualPad.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace fx {

class Host;

// Everything the window owns; torn down in reverse order by the destructor.
struct WindowRun {
    Host& host;
    const WindowOptions& opts;
    bool screenshot = false;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    bool imgui = false, imguiSdl = false, imguiGl = false;
    bool events = false, gamepads = false; // SDL's subsystems this window started
    std::unique_ptr<GlRenderer> renderer = std::make_unique<GlRenderer>();
    std::unique_ptr<GlReadback> readback;
    FxLayer effects; // what only the picture shows: flung enemies, debris, the shake
    UiPainter painter;
    // The UI's letters and their rims, built on a thread of their own (fontBuild) while the window
    // opens; the ImGui context draws with this atlas but does not own it.
    std::unique_ptr<ImFontAtlas> fontAtlas;
    SdlAudio audio;
    Script script;
    // A script's keys (all but Escape) take the same way as the keyboard's own.
    Script::KeySink scriptKeys = [this](const std::string& key, bool down) { OnScriptKey(key, down); };
    ScriptRecorder recorder;
    bool recording = false;
    std::uint64_t adInputFrame = 0; // the frame whose input an advert's outcome is
    bool overlay = false, shapes = true;
    bool focused = true, minimized = false, fullscreen = false;
    // The frame's phases and every source's way into the game's input (its gate): made once the
    // game has booted (its scene holds the input).
    std::optional<FrameDriver> driver;
    // Keyboard and gamepad: they hold the same finger (the driver's DriveKeys).
    bool keyLeft = false, keyRight = false, keyUp = false, keyDown = false;
    bool padLeft = false, padRight = false;
    float stickX = 0;
    bool tapQueued = false;
    SDL_GameController* pad = nullptr;
    VirtualPad virtualPad;
    bool quit = false;
    FrameStats stats;
    double bootCpuMs = 0;    // processor time of the game's boot (on its own thread)
    int lastUiDrawCalls = 0; // ImGui's calls of the previous frame (this frame's are not built yet)
    GlDriverPreload glPreload;
    std::thread fontBuild; // last: joined before anything it fills goes

    WindowRun(Host& h, const WindowOptions& o) : host(h), opts(o), screenshot(!o.screenshotPath.empty()) {}
    ~WindowRun();

    void StartFonts();
    bool StartEvents(std::string& error);
    bool Open(std::string& error);
    void StartGamepads();
    /// The drawable as it is now, with the window's points per drawable pixel.
    ScreenLayout CurrentLayout() const;
    void HandleEvents();
    void OnKey(const SDL_KeyboardEvent& k, bool down);
    void OnScriptKey(const std::string& key, bool down);
    void OnPadButton(int button, bool down);
    void DrawOverlay(double frameMs);
    int Run();
    int RunBench();
};

} // namespace fx
