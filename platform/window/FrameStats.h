#pragma once
// What the window measures of its frames (the game's processor time, the drawing's wall time and
// its draw calls), shown live by the F1 overlay and summed up on stderr when the window closes,
// and the processor clocks it measures by.
#include "platform/render/gl/GlRenderer.h"

#include <vector>

namespace fx {

class Host;

/// Processor time of the whole process / of the calling thread, in milliseconds.
double ProcessCpuMs();
double ThreadCpuMs();

struct FrameStats {
    long frames = 0;
    double gameCpuMs = 0, gameCpuMax = 0, renderMs = 0, renderMax = 0, uiMs = 0;
    long drawCalls = 0, instances = 0, uiDrawCalls = 0;
    int drawCallsMax = 0;
    std::vector<float> render; // every frame's drawing time, for the percentiles

    /// One frame: the game's processor ms, the drawing's wall ms, the UI's share of it, the
    /// scene's draw and Dear ImGui's draw calls.
    void Add(double game, double r, double ui, const RenderStats& rs, int uiCalls);
    /// The drawing time below which a share `p` (0..1) of the frames stayed.
    double RenderPercentile(double p);
    /// The closing lines on stderr (nothing when no frame ran): these figures and the host's frame
    /// costs.
    void Print(Host& host, DrawPath path);
};

} // namespace fx
