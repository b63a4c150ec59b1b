#pragma once
// The render benchmark (`fendrix bench render`): the scene of a running level drawn with both of the
// renderer's draw paths, side by side, in the real window.
namespace fx {

class Host;
struct WindowOptions;

/// Starts a run of the booted game (a tap on the track below the start screen), lets it run for a
/// few seconds, then draws each of `o.benchFrames` game frames with both draw paths (instanced and
/// per item, alternating which goes first) and prints the median time of each, measured to the end
/// of the GPU's work (glFinish), with their draw calls and instances.
int RunRenderBench(Host& host, const WindowOptions& o);

} // namespace fx
