#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, mouse button 0 as the finger (the
// keyboard and a gamepad drive the same finger), sound through SDL audio, the F1 debug overlay and
// the game's development keys. Each frame runs through the frame driver (platform/host/FrameDriver.h)
// and draws through FrameDraw, as the page does; the window keeps its events, its device and its
// presentation. The screenshot mode runs a fixed number of frames at 1/60 s (like the simulator)
// with a script's input and writes the last frame as a PNG (Screenshot.h).
#include <cstdint>
#include <functional>
#include <string>

namespace fx {

class Host;

struct WindowOptions {
    std::string screenshotPath; // non-empty: screenshot mode
    int frames = -1;            // -1: until quit
    std::string scriptPath;     // JSON lines of input (platform/host/Script.h)
    bool debugOverlay = false;  // start with the F1 overlay open
    std::string recordPath;     // non-empty: write every input as a replayable script
    std::string recordPrefsCopy; // the store's copy the recording's replay starts from ("" none)
    std::uint64_t seed = 1;     // the game's seed, for the recording's header
    std::string dumpPath;       // non-empty: write the state dump there when the window closes
    std::string virtualPadPath; // testing aid: a virtual gamepad played from JSON lines
    std::string fontPath;       // the UI's TTF font ("" or missing: the system's DejaVu)
    bool perItemDraw = false;   // draw each mesh with its own call (the renderer's old path)
    /// Boots the game (loads the content); when set, RunWindow runs it on a second thread while
    /// the window and its GL context open, and returns 2 with its error when it fails.
    std::function<bool(std::string& error)> boot;
    int benchFrames = 0;        // the render benchmark's frames (RenderBench.h)
    /// With a screenshot path: also write every Nth frame as PATH-NNNNN.png (0: only the last).
    int shotEvery = 0;
    /// With a screenshot path: beside every picture written, the renderer's class picture of the
    /// same frame (GlRenderer::SetMask) as PATH.mask.ppm, for the window tests.
    bool shotMasks = false;
    int width = 540, height = 960; // the window's size at its opening, in pixels
    /// Called with the frame number after the window's and the script's input, before the frame
    /// runs (the autoplay bot).
    std::function<void(std::uint64_t)> beforeFrame;
};

/// Opens the window and runs the booted game in it; returns the process exit code (0 on a normal
/// quit or a written screenshot, 1 when the window, the script or the screenshot fails).
int RunWindow(Host& host, const WindowOptions& o);

} // namespace fx
