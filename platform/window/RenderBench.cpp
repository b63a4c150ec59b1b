/*
 * Times the renderer drawing the same scene by each of its two draw paths. The bench borrows the
 * window's own opening and input driver, steps the game at a fixed 1/60 s, and draws every
 * measured frame twice from one scene state, so the two sets of samples differ by path and not by
 * content. Samples are collected per path and reduced to medians and averages after the loop.
 */
#include "platform/window/RenderBench.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/host/Host.h"
#include "platform/render/gl/Gl.h"
#include "platform/window/WindowRun.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace fx {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int WindowRun::RunBench() {
    std::string error;
    if (!Open(error)) {
        LogWarning("window: " + error);
        return 1;
    }
    Scene& sc = host.scene();
    const ScreenLayout layout = CurrentLayout();
    const Viewport& vp = layout.viewport;
    driver.emplace(host);
    auto frame = [&](int f) {
        driver->BeginInput(layout);
        // The starting tap, on the empty track below the start screen once its first second is over.
        const Vec2 start(float(vp.width) / 2, float(vp.height) * 0.625f);
        // At 60 steps a second frame 72 is 1.2 s into the game; the finger lifts at frame 76,
        // about 67 ms later.
        if (f == 72) driver->gate().Down(InputGate::Source::Script, start);
        if (f == 76) driver->gate().Up(InputGate::Source::Script, start);
        driver->RunGame(1.0 / 60.0);
    };
    constexpr int kWarmFrames = 180; // three seconds: the run has started and the track streams by
    for (int f = 0; f < kWarmFrames; ++f)
        frame(f);

    struct PathRun {
        DrawPath path;
        const char* name;
        std::vector<double> ms, cpu; // wall time; processor time of all the process's threads
        long drawCalls = 0, instances = 0, drawn = 0;
    };
    // The order matters: index 0 is the instanced path and index 1 the per-item one, and the
    // closing ratio divides the second by the first.
    std::array<PathRun, 2> runs{PathRun{DrawPath::Instanced, "instanced", {}},
                                PathRun{DrawPath::PerItem, "per item", {}}};
    std::vector<GameObject*> objects;
    for (int i = 0; i < opts.benchFrames; ++i) {
        // The numbering goes on from 180, so the tap at 72 is not repeated.
        frame(kWarmFrames + i);
        // Listed again after each step, since the step may have added or destroyed objects.
        objects = sc.AllObjects();
        for (int k = 0; k < 2; ++k) {
            PathRun& r = runs[std::size_t((i + k) % 2)]; // alternate which path goes first
            renderer->SetDrawPath(r.path);
            glViewport(0, 0, vp.width, vp.height);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Waits out the clear and whatever the other path left queued, so that neither is
            // charged to the draw timed next.
            glFinish();
            auto t0 = Clock::now();
            const double c0 = ProcessCpuMs();
            renderer->Render(sc, objects, vp, false);
            glFinish();
            r.cpu.push_back(ProcessCpuMs() - c0);
            r.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            r.drawCalls += renderer->stats().drawCalls;
            r.instances += renderer->stats().instances;
            r.drawn += renderer->stats().drawn;
        }
        SDL_GL_SwapWindow(window);
        // The events are gathered but not acted on, so the player's input does not reach the
        // measured game.
        SDL_PumpEvents();
    }
    const char* gl = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::printf(
        "render bench: %d game frames of a running level at %dx%d on %s, scene only (no UI), to glFinish\n",
        opts.benchFrames, vp.width, vp.height, gl ? gl : "?");
    double medians[2] = {0, 0}, cpuMedians[2] = {0, 0};
    for (std::size_t k = 0; k < runs.size(); ++k) {
        PathRun& r = runs[k];
        std::sort(r.ms.begin(), r.ms.end());
        std::sort(r.cpu.begin(), r.cpu.end());
        // The upper middle for an even count: of 600 sorted samples this is index 300, the 301st.
        medians[k] = r.ms[r.ms.size() / 2];
        cpuMedians[k] = r.cpu[r.cpu.size() / 2];
        const double n = double(r.ms.size());
        std::printf("  %-9s ms per frame: median %.3f, min %.3f, max %.3f; processor ms (all threads) median "
                    "%.3f; draw calls %.1f, instances %.1f, meshes %.1f per frame\n",
                    r.name, medians[k], r.ms.front(), r.ms.back(), cpuMedians[k], double(r.drawCalls) / n,
                    double(r.instances) / n, double(r.drawn) / n);
    }
    if (medians[0] > 0 && cpuMedians[0] > 0)
        std::printf("  per item / instanced: %.2f (wall), %.2f (processor)\n", medians[1] / medians[0],
                    cpuMedians[1] / cpuMedians[0]);
    return 0;
}

int RunRenderBench(Host& host, const WindowOptions& o) {
    WindowRun run(host, o);
    return run.RunBench();
}

} // namespace fx
