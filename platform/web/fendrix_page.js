// The browser side of the page (an emscripten JS library): the address's parameters, the save
// folder in IndexedDB, Web Audio, fetch, the back gesture and the cards shown over the canvas. The
// C++ side is platform/web/*.cpp; each fxjs_ function here is declared there as extern "C".
mergeInto(LibraryManager.library, {
  fxjs_query_param__deps: ['malloc'],
  fxjs_query_param: function (name) {
    var v = new URLSearchParams(location.search).get(UTF8ToString(name));
    return v === null ? 0 : allocateUTF8(v);
  },

  fxjs_page_max_pixel_ratio: function (fallback) {
    var v = Number(Module.fxMaxPixelRatio);
    return isFinite(v) && v > 0 ? v : fallback;
  },

  fxjs_boot_failed: function (message) {
    var m = UTF8ToString(message);
    console.error('fendrix: ' + m);
    if (Module.fxCard) Module.fxCard('The game cannot start: ' + m, false);
  },

  // Saves: the folder lives in memory and is copied to IndexedDB after every write. One copy runs
  // at a time; a write during a copy asks for one more afterwards.
  fxjs_save_mount__deps: ['$FS', '$IDBFS'],
  fxjs_save_mount: function (path) {
    var p = UTF8ToString(path);
    try { FS.mkdir(p); } catch (e) { /* already there */ }
    FS.mount(IDBFS, {}, p);
    Module.fxSave = { busy: false, again: false, waiters: [], path: p, stamp: 0 };
    FS.syncfs(true, function (err) {
      if (err) console.warn('save: cannot read IndexedDB', err);
      _fx_web_save_loaded(err ? 0 : 1);
    });
  },
  fxjs_save_flush__deps: ['$FS'],
  fxjs_save_flush: function () {
    var s = Module.fxSave;
    if (!s) return;
    if (s.busy) { s.again = true; return; }
    var run = function () {
      s.busy = true;
      s.again = false;
      // IndexedDB is told of a changed file by its time stamp, which has milliseconds only: two
      // writes in one millisecond would leave the second unsaved. Every file gets a newer stamp.
      s.stamp = Math.max(Date.now(), (s.stamp || 0) + 1);
      var touch = function (dir) {
        FS.readdir(dir).forEach(function (name) {
          if (name === '.' || name === '..') return;
          var path = dir + '/' + name;
          if (FS.isDir(FS.stat(path).mode)) touch(path); else FS.utime(path, s.stamp, s.stamp);
        });
      };
      touch(s.path);
      FS.syncfs(false, function (err) {
        if (err) console.warn('save: cannot write to IndexedDB', err);
        s.busy = false;
        if (s.again) return run();
        var w = s.waiters;
        s.waiters = [];
        w.forEach(function (f) { f(); });
      });
    };
    run();
  },

  // Sound: browsers let a page start sound only in a gesture, so the output opens on the first
  // release of a finger, a click or a key. The mixer runs in wasm; this node copies its frames.
  fxjs_audio_arm: function (rate) {
    var start = function () {
      var a = Module.fxAudio;
      if (a) {
        if (a.ctx && a.ctx.state === 'suspended' && !document.hidden && !a.ended) a.ctx.resume();
        return;
      }
      var AC = window.AudioContext || window.webkitAudioContext;
      if (!AC) {
        Module.fxAudio = {};
        _fx_web_audio_opened(0);
        return;
      }
      var ctx;
      try { ctx = new AC({ sampleRate: rate }); } catch (e) { ctx = new AC(); }
      var node = ctx.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = function (ev) {
        var out = ev.outputBuffer, n = out.length;
        var at = _fx_web_audio_mix(n, 2) >> 2;
        var l = out.getChannelData(0), r = out.getChannelData(1);
        for (var i = 0; i < n; i++) {
          l[i] = HEAPF32[at + 2 * i];
          r[i] = HEAPF32[at + 2 * i + 1];
        }
      };
      node.connect(ctx.destination);
      Module.fxAudio = { ctx: ctx, node: node, ended: false };
      if (document.hidden) ctx.suspend(); else ctx.resume();
      _fx_web_audio_opened(ctx.sampleRate);
    };
    ['touchend', 'mouseup', 'keydown'].forEach(function (t) { window.addEventListener(t, start, true); });
  },
  fxjs_audio_suspend: function (on) {
    var a = Module.fxAudio;
    if (!a || !a.ctx) return;
    if (on) a.ctx.suspend(); else if (!a.ended) a.ctx.resume();
  },

  // GET through the browser; the answer goes back to fx_web_fetch_done.
  fxjs_fetch__deps: ['malloc', 'free'],
  fxjs_fetch: function (id, urlPtr, maxBytes, timeoutMs) {
    var fail = function (msg) {
      var p = allocateUTF8(msg);
      _fx_web_fetch_done(id, 0, 0, 0, p);
      _free(p);
    };
    var url;
    try { url = new URL(UTF8ToString(urlPtr), location.href); } catch (e) { fail('bad URL'); return; }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') { fail('only http and https are fetched'); return; }
    var abort = new AbortController();
    var timer = setTimeout(function () { abort.abort(); }, timeoutMs);
    fetch(url.href, { signal: abort.signal, redirect: 'follow' })
      .then(function (r) {
        var length = Number(r.headers.get('content-length') || 0);
        if (length > maxBytes) throw new Error('answer larger than ' + maxBytes + ' bytes');
        return r.arrayBuffer().then(function (b) { return [r.status, b]; });
      })
      .then(function (a) {
        clearTimeout(timer);
        var bytes = new Uint8Array(a[1]);
        if (bytes.length > maxBytes) { fail('answer larger than ' + maxBytes + ' bytes'); return; }
        var p = _malloc(Math.max(bytes.length, 1));
        HEAPU8.set(bytes, p);
        _fx_web_fetch_done(id, a[0], p, bytes.length, 0);
        _free(p);
      })
      .catch(function (e) {
        clearTimeout(timer);
        fail(abort.signal.aborted ? 'timed out' : String((e && e.message) || e));
      });
  },

  // The back gesture: an entry of our own in the history, added at the first gesture (browsers
  // skip entries added without one); popping it is the back key.
  fxjs_arm_back: function () {
    var armed = false;
    var arm = function () {
      if (armed) return;
      armed = true;
      try { history.pushState({ fendrix: 1 }, ''); } catch (e) { return; }
      window.addEventListener('popstate', function () { _fx_web_back(); });
    };
    ['touchend', 'mouseup', 'keydown'].forEach(function (t) { window.addEventListener(t, arm, true); });
  },

  // A lost WebGL context (a phone short of GPU memory, a tab in the background) comes back only if
  // the page says it wants it back: the loss's default is prevented. The game waits meanwhile.
  fxjs_watch_context: function () {
    var c = Module.canvas;
    c.addEventListener('webglcontextlost', function (e) { e.preventDefault(); _fx_web_context_lost(); }, false);
    c.addEventListener('webglcontextrestored', function () { _fx_web_context_restored(); }, false);
  },
  fxjs_context_failed: function () {
    if (Module.fxAudio) Module.fxAudio.ended = true;
    if (Module.fxCard) Module.fxCard('The picture could not come back.', true);
  },

  fxjs_page_started: function () {
    if (Module.fxStarted) Module.fxStarted();
  },
  fxjs_first_frame: function (ms) {
    if (Module.fxFirstFrame) Module.fxFirstFrame(ms);
  },
  fxjs_show_thanks: function () {
    if (Module.fxAudio) Module.fxAudio.ended = true;
    if (Module.fxCard) Module.fxCard('thanks for playing', true);
  },
});
