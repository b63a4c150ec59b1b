#pragma once
// The page: the browser build's counterpart of the desktop window. A WebGL 2 canvas that fills the
// viewport at the device's pixel density and shows the 9:16 portrait picture letterboxed, redrawn
// by the browser's animation frames; the first touch (or the left mouse button) is the finger;
// Escape and the phone's back gesture quit (the loop stops and a short card says thanks); sound
// through Web Audio; the game and its sound pause while the page is hidden.
//
// For tests and bug reports the page answers `window.fendrix` (platform/web/shell/api.js): the
// state dump, frame statistics, and a manual mode in which frames run only when asked, at 1/60 s
// each as in the simulator, so that two pages given the same input play the same game.
namespace fx {

class Host;

struct PageOptions {
    bool manualFrames = false; // start in the manual mode
    /// The canvas draws at the device's pixel ratio up to this: a phone's 3 costs 2.25 times the
    /// pixels of 2 for a picture the eye hardly tells apart. The page may change it.
    double maxPixelRatio = 2.0;
};

/// Changes the cap on the pixel ratio the canvas draws at (from the next frame on).
void SetMaxPixelRatio(double ratio);

/// Notes how long after the navigation a step of the start-up was reached (window.fendrix.stats()
/// lists them under "startup", in milliseconds).
void NoteStartup(const char* step);

/// Opens the canvas and starts the frames of the booted game; returns at once (the browser calls
/// the frames from then on). `host` must outlive the page.
bool RunPage(Host& host, const PageOptions& options);

} // namespace fx
