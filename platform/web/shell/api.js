// window.fendrix: the page's answers for tests and bug reports (linked after the game's code).
//   fendrix.ready          a promise of the first drawn frame's time (ms since the navigation)
//   fendrix.state()        the state dump, the same JSON as `fendrix sim --dump`
//   fendrix.stats()        frames, the game's time per frame, draw calls, the canvas
//   fendrix.manual(on)     frames only on fendrix.step(n) (1/60 s each), or by the browser again
//   fendrix.step(n)        runs n frames now and draws the last
//   fendrix.saved()        a promise that resolves once every write is in IndexedDB
//   fendrix.setMaxPixelRatio(r)  the cap on the canvas's pixel ratio (2 unless the page says)
//   fendrix.uiTexts()      the last frame's texts: [{name, css}], their letters' size in CSS pixels
// The page (index.html) makes window.fendrix with its `ready` before the game's script arrives, so
// that a caller may wait on it from the start; the rest is added here.
(function () {
  var api = window.fendrix || {};
  var resolveReady = Module.fxResolveReady;
  if (!api.ready || !resolveReady) api.ready = new Promise(function (r) { resolveReady = r; });
  Object.assign(api, {
    firstFrameMs: null,
    state: function () { return api.firstFrameMs === null ? null : JSON.parse(UTF8ToString(_fx_web_state())); },
    stats: function () { return api.firstFrameMs === null ? null : JSON.parse(UTF8ToString(_fx_web_stats())); },
    manual: function (on) { _fx_web_set_manual(on ? 1 : 0); },
    step: function (n) { _fx_web_step(n | 0); },
    resetStats: function () { _fx_web_reset_stats(); },
    setMaxPixelRatio: function (r) { _fx_web_set_max_pixel_ratio(Number(r)); },
    uiTexts: function () { return JSON.parse(UTF8ToString(_fx_web_ui_texts())); },
    saved: function () {
      return new Promise(function (resolve) {
        var s = Module.fxSave;
        if (!s || !s.busy) resolve(); else s.waiters.push(resolve);
      });
    },
  });
  Module.fxFirstFrame = function (ms) {
    api.firstFrameMs = ms;
    if (Module.fxHideLoading) Module.fxHideLoading();
    resolveReady(ms);
  };
  window.fendrix = api;
})();
