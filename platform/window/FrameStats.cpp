/*
 * Gathers per-frame timings and draw counts and prints them to stderr as one summary. Add runs
 * once per frame and keeps sums, maxima and each render time; Print divides the sums by the frame
 * count and takes percentiles from the kept times. The CPU clocks stand apart from these totals.
 */
#include "platform/window/FrameStats.h"

#include "platform/host/Host.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace fx {

// CPU time of all the process's threads together; only the difference between two readings
// measures work.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Counts the calling thread alone, so both readings of an interval must come from the same thread.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void FrameStats::Add(double game, double r, double ui, const RenderStats& rs, int uiCalls) {
    drawCalls += rs.drawCalls;
    instances += rs.instances;
    uiDrawCalls += uiCalls;
    // The peak is of scene and UI calls within one frame, not the sum of two separate peaks.
    drawCallsMax = std::max(drawCallsMax, rs.drawCalls + uiCalls);
    uiMs += ui;
    ++frames;
    gameCpuMs += game;
    renderMs += r;
    gameCpuMax = std::max(gameCpuMax, game);
    renderMax = std::max(renderMax, r);
    render.push_back(float(r));
}

// Reorders `render`, so its samples lose their frame order; `p` must lie in 0 to 1.
double FrameStats::RenderPercentile(double p) {
    if (render.empty()) return 0;
    // The index rounds down: with 10 samples, 0.95 gives 8.55, so the ninth smallest.
    auto at = render.begin() + std::ptrdiff_t(p * double(render.size() - 1));
    std::nth_element(render.begin(), at, render.end());
    return *at;
}

void FrameStats::Print(Host& host, DrawPath path) {
    if (frames <= 0) return;
    const double n = double(frames);
    std::fprintf(stderr,
                 "window: %ld frames; game CPU %.3f ms/frame (max %.3f); "
                 "render %.2f ms/frame (median %.2f, 95th percentile %.2f, max %.2f, UI layout and draw "
                 "lists %.2f); draw calls %.1f/frame (scene %.1f, UI %.1f, max %d), instances %.1f/frame%s\n",
                 frames, gameCpuMs / n, gameCpuMax, renderMs / n, RenderPercentile(0.5),
                 RenderPercentile(0.95), renderMax, uiMs / n, double(drawCalls + uiDrawCalls) / n,
                 double(drawCalls) / n, double(uiDrawCalls) / n, drawCallsMax, double(instances) / n,
                 path == DrawPath::PerItem ? " (per item)" : "");
    const FrameCosts& c = host.frameCosts();
    std::fprintf(stderr,
                 "window: game frames (wall clock) longest %.3f ms, %ld over 2 ms; saves at the frame's end "
                 "longest %.3f ms, %ld over 1 ms, %ld over 2 ms\n",
                 c.maxMs, c.over2Ms, c.saveMaxMs, c.saveOver1Ms, c.saveOver2Ms);
}

} // namespace fx
