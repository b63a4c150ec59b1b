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
  // release of a finger, a click or a key. The mixer runs in wasm on the page's thread; an
  // AudioWorklet plays what it mixed from a ring buffer on the audio thread, so a long frame of the
  // page does not starve the sound: the worklet says every few milliseconds how much it holds, and
  // the page tops it up to about 100 ms, in chunks it hands over (transferred, not copied; without
  // SharedArrayBuffer, which needs cross-origin isolation that a plain static host does not give).
  // Where a browser has no AudioWorklet, a ScriptProcessorNode pulls from the mixer instead.
  fxjs_audio_arm: function (rate) {
    // The worklet's processor: a ring buffer of 2^15 stereo frames (0.74 s at 44.1 kHz), silence
    // when it runs dry, a report of what it holds every 512 frames.
    var fxAudioWorkletSource = "class FendrixOutput extends AudioWorkletProcessor {\n" +
      "  constructor() {\n" +
      "    super();\n" +
      "    this.size = 1 << 15; this.mask = this.size - 1;\n" +
      "    this.left = new Float32Array(this.size); this.right = new Float32Array(this.size);\n" +
      "    this.read = 0; this.write = 0; this.received = 0; this.underruns = 0; this.dropped = 0; this.since = 0;\n" +
      "    this.port.onmessage = (e) => this.push(e.data);\n" +
      "  }\n" +
      "  push(chunk) {\n" +
      "    const n = chunk.length >> 1;\n" +
      "    for (let i = 0; i < n; i++) {\n" +
      "      if (((this.write + 1) & this.mask) === this.read) { this.dropped += n - i; break; }\n" +
      "      this.left[this.write] = chunk[2 * i]; this.right[this.write] = chunk[2 * i + 1];\n" +
      "      this.write = (this.write + 1) & this.mask;\n" +
      "    }\n" +
      "    this.received += n;\n" +
      "  }\n" +
      "  process(inputs, outputs) {\n" +
      "    const out = outputs[0], l = out[0], r = out[1] || out[0];\n" +
      "    let short = false;\n" +
      "    for (let i = 0; i < l.length; i++) {\n" +
      "      if (this.read === this.write) { l[i] = 0; r[i] = 0; short = true; continue; }\n" +
      "      l[i] = this.left[this.read]; r[i] = this.right[this.read];\n" +
      "      this.read = (this.read + 1) & this.mask;\n" +
      "    }\n" +
      "    if (short) this.underruns++;\n" +
      "    this.since += l.length;\n" +
      "    if (this.since >= 512) {\n" +
      "      this.since = 0;\n" +
      "      this.port.postMessage({ queued: (this.write - this.read) & this.mask, received: this.received, underruns: this.underruns, dropped: this.dropped });\n" +
      "    }\n" +
      "    return true;\n" +
      "  }\n" +
      "}\n" +
      "registerProcessor('fendrix-output', FendrixOutput);\n";
    // `frames` stereo frames of the mixer as a Float32Array of their own.
    var mixed = function (frames) {
      var at = _fx_web_audio_mix(frames, 2) >> 2;
      return HEAPF32.slice(at, at + 2 * frames);
    };
    var opened = function (a, kind, node) {
      a.kind = kind;
      a.node = node;
      node.connect(a.ctx.destination);
      _fx_web_audio_opened(a.ctx.sampleRate);
    };
    var scriptProcessor = function (a) {
      var node = a.ctx.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = function (ev) {
        var out = ev.outputBuffer, n = out.length, m = mixed(n);
        var l = out.getChannelData(0), r = out.getChannelData(1);
        for (var i = 0; i < n; i++) {
          l[i] = m[2 * i];
          r[i] = m[2 * i + 1];
        }
      };
      opened(a, 'script-processor', node);
    };
    var worklet = function (a) {
      var url = URL.createObjectURL(new Blob([fxAudioWorkletSource], { type: 'text/javascript' }));
      return a.ctx.audioWorklet.addModule(url).then(function () {
        URL.revokeObjectURL(url);
        var node = new AudioWorkletNode(a.ctx, 'fendrix-output', { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2] });
        // What the page has handed over and the worklet last said it holds and has received.
        a.target = Math.round(a.ctx.sampleRate * 0.1);
        a.posted = 0;
        a.report = { queued: 0, received: 0, underruns: 0, dropped: 0 };
        var topUp = function () {
          if (a.ended) return;
          var held = a.report.queued + (a.posted - a.report.received);
          // Whole render quanta (128 frames) up to the target.
          var need = Math.floor((a.target - held) / 128) * 128;
          if (need <= 0) return;
          var chunk = mixed(need);
          a.posted += need;
          node.port.postMessage(chunk, [chunk.buffer]);
        };
        node.port.onmessage = function (e) {
          a.report = e.data;
          topUp();
        };
        a.topUp = topUp;
        opened(a, 'worklet', node);
        topUp();
      });
    };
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
      a = Module.fxAudio = { ctx: ctx, ended: false, kind: 'opening' };
      if (document.hidden) ctx.suspend(); else ctx.resume();
      if (ctx.audioWorklet && window.AudioWorkletNode) {
        worklet(a).catch(function (e) {
          console.warn('audio: no AudioWorklet (' + e + '), playing through a ScriptProcessorNode');
          scriptProcessor(a);
        });
      } else {
        scriptProcessor(a);
      }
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
  // A touch screen held sideways: the page's card asks for it to be turned (index.html's CSS shows
  // it for the same media query) and the game waits until it is.
  fxjs_watch_orientation: function () {
    if (!window.matchMedia) return;
    var mq = window.matchMedia('(orientation: landscape) and (pointer: coarse)');
    var apply = function () { _fx_web_set_covered(mq.matches ? 1 : 0); };
    if (mq.addEventListener) mq.addEventListener('change', apply); else mq.addListener(apply);
    apply();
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
