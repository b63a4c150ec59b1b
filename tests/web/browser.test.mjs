// The web build in a real browser: headless Chromium (Debian's) driven by puppeteer-core, on the
// site that `bash scripts/web.sh --no-serve` builds (FENDRIX_WEB_SITE, default build/web/site).
// Touch input as a phone gives it (isMobile, hasTouch). Frames run by the browser where the test is
// about the live page; elsewhere the page's manual mode runs them (?frames=manual, 1/60 s each,
// as in the simulator), so the checks never depend on the machine's speed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../scripts/web-serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(process.env.FENDRIX_WEB_SITE || join(here, '../../build/web/site'));
const chromium = process.env.FENDRIX_CHROMIUM || '/usr/bin/chromium';
// A phone held upright: 405×720 CSS pixels at two device pixels each.
const PHONE = { width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

let browser, server, base, profile;

async function launch() {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required',
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  // Chromium's sandbox refuses to run as root; only then is it switched off.
  if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
  // A page that stops answering fails its test within a minute, not after the default three.
  return puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profile, protocolTimeout: 60000 });
}

before(async () => {
  assert.ok(existsSync(join(site, 'index.html')), `no web build in ${site}: run bash scripts/web.sh --no-serve`);
  assert.ok(existsSync(chromium), `no browser at ${chromium}: run bash scripts/setup.sh --browser`);
  profile = mkdtempSync(join(tmpdir(), 'fendrix-chromium-'));
  ({ server, url: base } = await serve(site, 0));
  browser = await launch();
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// A page of its own storage (IndexedDB, service worker) unless `context` is given.
async function openPage(query = '', context = null) {
  const ctx = context || (await browser.createBrowserContext());
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport(PHONE);
  await page.goto(base + query);
  const firstFrameMs = await page.evaluate(() => window.fendrix.ready);
  return { page, ctx, errors, firstFrameMs };
}

const state = (page) => page.evaluate(() => window.fendrix.state());
const stats = (page) => page.evaluate(() => window.fendrix.stats());
const step = (page, n) => page.evaluate((k) => window.fendrix.step(k), n);

// Waits (polling) until `check(state)` holds; fails with the last state's summary otherwise.
async function until(page, check, what, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  let s;
  for (;;) {
    s = await state(page);
    if (check(s)) return s;
    if (Date.now() > end) assert.fail(`${what}: not within ${seconds} s (frame ${s.frame}, time ${s.time})`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The game's viewport in CSS pixels (the 9:16 picture letterboxed in the canvas).
async function viewport(page) {
  const st = await stats(page);
  const [w, h] = st.canvas;
  let vw = Math.min(w, Math.floor((h * 9) / 16));
  let vh = Math.floor((vw * 16) / 9);
  if (vh > h) { vh = h; vw = Math.floor((h * 9) / 16); }
  const scale = w / PHONE.width;
  return { x: (w - vw) / 2 / scale, y: (h - vh) / 2 / scale, scale };
}

// Screen pixels of the game (origin top left of its picture) to CSS pixels of the page.
async function toCss(page, x, y) {
  const v = await viewport(page);
  return { x: v.x + x / v.scale, y: v.y + y / v.scale };
}

// The centre of a UI element, in CSS pixels.
async function centreOf(page, name) {
  const s = await state(page);
  const e = s.ui[name];
  assert.ok(e && e.active, `${name} is not on screen`);
  const [x, y, w, h] = e.rect;
  return toCss(page, x + w / 2, y + h / 2);
}

// The page's picture as RGBA pixels (decoded by the browser itself, in a blank page).
async function pixels(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  const blank = await browser.newPage();
  try {
    return await blank.evaluate(async (b64) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + b64;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { width: img.width, height: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
    }, png);
  } finally {
    await blank.close();
  }
}

test('the page loads and draws the start screen with the level\'s sky on top', async () => {
  const { page, ctx, errors, firstFrameMs } = await openPage();
  try {
    assert.ok(firstFrameMs > 0);
    // The first frames are the loader scene's; the start screen follows it.
    const s = await until(page, (t) => t.ui.startButton && t.ui.startButton.active, 'the start screen');
    const sky = s.materials[s.materials.sky]._Color;
    const st = await stats(page);
    // Sharp on a dense screen: the drawing buffer has the device's pixels.
    assert.deepEqual(st.canvas, [PHONE.width * 2, PHONE.height * 2]);
    const img = await pixels(page);
    const at = (x, y) => img.data.slice((y * img.width + x) * 4, (y * img.width + x) * 4 + 3);
    // The top strip at both edges is sky (the UI and the castle sit in between).
    for (const x of [4, Math.floor(img.width * 0.08), img.width - 5]) {
      const p = at(x, 2);
      for (let i = 0; i < 3; ++i) assert.ok(Math.abs(p[i] - sky[i]) <= 8, `pixel (${x}, 2) is ${p}, the sky ${sky}`);
    }
    // Not blank: the track, the character and the UI make many colours.
    const colours = new Set();
    for (let i = 0; i < img.data.length; i += 4 * 97) colours.add(img.data.slice(i, i + 3).join(','));
    assert.ok(colours.size > 40, `only ${colours.size} colours on the start screen`);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('on a screen of 3 device pixels per CSS pixel the canvas draws at 2, a cap the page can change', async () => {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    // [address, the cap set after the start (none: leave it), the canvas then]
    const cases = [
      ['?frames=manual', null, [780, 1688]],
      ['?frames=manual', 3, [1170, 2532]],
      ['?frames=manual', 1, [390, 844]],
      ['?frames=manual&dpr=3', null, [1170, 2532]],
      ['?frames=manual&dpr=1.5', null, [585, 1266]],
    ];
    for (const [query, cap, canvas] of cases) {
      await page.goto(base + query);
      await page.evaluate(() => window.fendrix.ready);
      if (cap !== null) await page.evaluate((c) => window.fendrix.setMaxPixelRatio(c), cap);
      await page.evaluate(() => window.fendrix.step(1));
      const st = await stats(page);
      assert.deepEqual(st.canvas, canvas, `${query}, cap ${cap}`);
      // The CSS size stays the screen's whatever the drawing buffer.
      const css = await page.evaluate(() => { const r = document.getElementById('canvas').getBoundingClientRect(); return [r.width, r.height]; });
      assert.deepEqual(css, [390, 844]);
    }
  } finally {
    await ctx.close();
  }
});

test('a tap after the first second starts the run and the character moves forward', async () => {
  const { page, ctx, errors } = await openPage('?seed=3');
  try {
    const start = await until(page, (s) => s.time > 1.2, 'a second of play');
    const z0 = start.MyCharacterController.position[2];
    const at = await centreOf(page, 'startButton');
    await page.touchscreen.tap(at.x, at.y);
    await until(page, (s) => s.MyCharacterController.position[2] > z0 + 2, 'the character running forward');
    // The tap was the gesture that lets the page play sound: the output is open, the music on.
    const st = await stats(page);
    assert.equal(st.sound, true, 'no sound output after the first tap');
    assert.ok(st.voices >= 1, 'nothing plays');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

// The loudness (RMS) of what the page's sound node puts out, over 2048 frames heard at its output.
const outputLoudness = (page) => page.evaluate(() => new Promise((resolve) => {
  const a = window.Module.fxAudio;
  if (!a || !a.node) { resolve(null); return; }
  const an = a.ctx.createAnalyser();
  an.fftSize = 2048;
  a.node.connect(an);
  setTimeout(() => {
    const d = new Float32Array(an.fftSize);
    an.getFloatTimeDomainData(d);
    a.node.disconnect(an);
    resolve(Math.sqrt(d.reduce((s, v) => s + v * v, 0) / d.length));
  }, 250);
}));

for (const [what, hideWorklet, kind] of [
  ['through an AudioWorklet fed about 100 ms ahead', false, 'worklet'],
  ['through a ScriptProcessorNode where the browser has no AudioWorklet', true, 'script-processor'],
]) {
  test(`the music plays ${what}`, async () => {
    const ctx = await browser.createBrowserContext();
    try {
      const page = await ctx.newPage();
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      if (hideWorklet)
        await page.evaluateOnNewDocument(() => Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined }));
      await page.setViewport(PHONE);
      await page.goto(base + '?seed=1');
      await page.evaluate(() => window.fendrix.ready);
      await until(page, (s) => s.time > 1.2, 'a second of play');
      const at = await centreOf(page, 'startButton');
      await page.touchscreen.tap(at.x, at.y); // the gesture that lets the page play sound
      const end = Date.now() + 10000;
      let loud = null;
      while (Date.now() < end && !(loud > 0.001)) loud = await outputLoudness(page);
      assert.ok(loud > 0.001, `the output is silent (RMS ${loud})`);
      const a = await page.evaluate(() => ({ kind: window.Module.fxAudio.kind, target: window.Module.fxAudio.target,
        rate: window.Module.fxAudio.ctx.sampleRate, report: window.Module.fxAudio.report, posted: window.Module.fxAudio.posted }));
      assert.equal(a.kind, kind);
      if (kind === 'worklet') {
        assert.equal(a.target, Math.round(a.rate * 0.1), 'the worklet is not kept 100 ms ahead');
        // What the page handed over reached the worklet, and no more than its ring holds.
        assert.ok(a.report.received > a.rate * 0.2, `the worklet received ${a.report.received} frames`);
        assert.ok(a.posted >= a.report.received);
        assert.equal(a.report.dropped, 0, 'the worklet\'s ring overflowed');
      }
      assert.deepEqual(errors, []);
    } finally {
      await ctx.close();
    }
  });
}

// What the browser does when the tab goes to the background or the phone locks: the page reads
// hidden and a visibilitychange event comes.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('a hidden page pauses the game and its sound, and goes on where it was when shown again', async () => {
  const { page, ctx, errors } = await openPage('?seed=3');
  try {
    await until(page, (s) => s.time > 1.2, 'a second of play');
    const at = await centreOf(page, 'startButton');
    await page.touchscreen.tap(at.x, at.y);
    await until(page, (s) => s.MyCharacterController.position[2] > 2, 'the run under way');
    const audio = () => page.evaluate(() => window.Module.fxAudio && window.Module.fxAudio.ctx && window.Module.fxAudio.ctx.state);
    assert.equal(await audio(), 'running', 'the sound did not start with the tap');
    await setHidden(page, true);
    const away = await state(page);
    await new Promise((r) => setTimeout(r, 600));
    const later = await state(page);
    assert.equal((await stats(page)).hidden, true);
    assert.equal(later.frame, away.frame, 'frames ran while the page was hidden');
    assert.deepEqual(later.MyCharacterController.position, away.MyCharacterController.position);
    assert.equal(await audio(), 'suspended', 'the sound plays on in a hidden page');
    await setHidden(page, false);
    await until(page, (s) => s.frame > later.frame + 10, 'frames after the page came back');
    assert.equal(await audio(), 'running', 'the sound did not come back');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('a first visit over a slow phone network shows the name and the bytes coming in within a second, compressed', async () => {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.setViewport(PHONE);
    const encodings = {};
    page.on('response', (r) => {
      const name = new URL(r.url()).pathname.split('/').pop();
      if (/^fendrix\.(js|wasm|data)$/.test(name)) encodings[name] = r.headers()['content-encoding'];
    });
    // Slow 4G (1.6 Mbit/s, 150 ms): the game's files take seconds, so at one second the page is
    // still loading them, and what it shows then is all the player has.
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150, downloadThroughput: 200000, uploadThroughput: 90000 });
    await page.goto(base, { waitUntil: 'domcontentloaded' });
    const at1s = await page.evaluate(() => new Promise((resolve) => {
      const look = () => {
        if (performance.now() < 1000) { setTimeout(look, 10); return; }
        const box = document.getElementById('loading'), fill = document.getElementById('fill');
        const r = box.getBoundingClientRect(), bar = fill.getBoundingClientRect();
        resolve({ now: performance.now(), shown: !box.hidden && r.width > 0 && r.height > 0 && getComputedStyle(box).display !== 'none',
          title: box.querySelector('h1').textContent, filled: bar.width, barWidth: document.getElementById('bar').getBoundingClientRect().width,
          ...window.fendrixLoading, canvasHidden: window.fendrix.firstFrameMs == null });
      };
      look();
    }));
    assert.ok(at1s.now < 1500, `the page was too busy to look at 1 s (${at1s.now} ms)`);
    assert.equal(at1s.shown, true, 'no loading screen at 1 s');
    assert.equal(at1s.title, 'Fendrix');
    assert.ok(at1s.received > 0 && at1s.received < at1s.total, `${at1s.received} of ${at1s.total} bytes in at 1 s`);
    assert.ok(at1s.firstProgressMs !== null && at1s.firstProgressMs < 1000, `the bar first showed bytes at ${at1s.firstProgressMs} ms`);
    // The bar's fill is drawn at the share of the bytes in (within a pixel).
    assert.ok(at1s.filled > 0 && Math.abs(at1s.filled - at1s.barWidth * at1s.received / at1s.total) < 1.5 + at1s.barWidth * 0.02,
      `the bar is filled ${at1s.filled} of ${at1s.barWidth} px for ${at1s.received} of ${at1s.total} bytes`);
    // The browser asks for brotli (and gzip): the game's files come brotli-compressed.
    await new Promise((r) => setTimeout(r, 200));
    assert.deepEqual(encodings, { 'fendrix.js': 'br', 'fendrix.wasm': 'br', 'fendrix.data': 'br' });
  } finally {
    await ctx.close();
  }
});

// A run started in the manual mode, past its first second.
async function startedRun(query = '?seed=1&frames=manual') {
  const opened = await openPage(query);
  const { page } = opened;
  await step(page, 70);
  const at = await centreOf(page, 'startButton');
  await page.touchscreen.tap(at.x, at.y);
  await step(page, 60);
  return opened;
}

test('a touch drag steers the character', async () => {
  const { page, ctx, errors } = await startedRun();
  try {
    const s0 = await state(page);
    assert.ok(s0.MyCharacterController.position[2] > 2, 'the run did not start');
    const x0 = s0.MyCharacterController.position[0];
    const from = await toCss(page, 270, 700);
    await page.touchscreen.touchStart(from.x, from.y);
    await step(page, 2);
    for (let i = 1; i <= 6; ++i) {
      await page.touchscreen.touchMove(from.x + i * 12, from.y);
      await step(page, 2);
    }
    const right = (await state(page)).MyCharacterController.position[0];
    for (let i = 5; i >= -6; --i) {
      await page.touchscreen.touchMove(from.x + i * 12, from.y);
      await step(page, 2);
    }
    await page.touchscreen.touchEnd();
    await step(page, 2);
    const left = (await state(page)).MyCharacterController.position[0];
    assert.ok(right > x0 + 0.5, `a drag to the right moved the character from x ${x0} to ${right}`);
    assert.ok(left < right - 1, `a drag back to the left moved it from x ${right} to ${left}`);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('Escape quits: the game hears the back key, the frames stop and the page thanks the player', async () => {
  const { page, ctx, errors } = await openPage('?seed=1&frames=manual');
  try {
    await step(page, 5);
    await page.keyboard.press('Escape');
    await step(page, 1);
    const st = await stats(page);
    assert.equal(st.ended, true, 'the page did not end');
    const frames = (await state(page)).frame;
    await step(page, 30); // no frames after the end
    assert.equal((await state(page)).frame, frames);
    const card = await page.evaluate(() => ({ shown: !document.getElementById('card').hidden, text: document.getElementById('card-text').textContent }));
    assert.deepEqual(card, { shown: true, text: 'thanks for playing' });
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('two pages with the same seed and the same input play the same game', async () => {
  const script = async (page) => {
    await step(page, 70);
    const at = await centreOf(page, 'startButton');
    await page.touchscreen.tap(at.x, at.y);
    await step(page, 90);
    const from = await toCss(page, 270, 700);
    await page.touchscreen.touchStart(from.x, from.y);
    await step(page, 3);
    await page.touchscreen.touchMove(from.x - 40, from.y);
    await step(page, 20);
    await page.touchscreen.touchEnd();
    await step(page, 120);
    return state(page);
  };
  const a = await openPage('?seed=1&frames=manual');
  const b = await openPage('?seed=1&frames=manual');
  try {
    const [da, db] = [await script(a.page), await script(b.page)];
    assert.ok(da.frame >= 300 && da.MyCharacterController.position[2] > 5, 'the scripted run did not play');
    assert.deepEqual(db, da);
    // A different seed is another game (the check above is not vacuous).
    const c = await openPage('?seed=2&frames=manual');
    try {
      assert.notDeepEqual(await script(c.page), da);
    } finally {
      await c.ctx.close();
    }
  } finally {
    await a.ctx.close();
    await b.ctx.close();
  }
});

// The page's own WebGL context and its WEBGL_lose_context extension, as a phone's browser drops
// and gives back the context; resolves once the page has heard the event.
async function loseContext(page, lose) {
  await page.evaluate((l) => new Promise((resolve) => {
    const canvas = document.getElementById('canvas');
    const gl = canvas.getContext('webgl2');
    const ext = gl.getExtension('WEBGL_lose_context');
    window.fxTestLoseContext = window.fxTestLoseContext || ext; // an extension object stays valid
    canvas.addEventListener(l ? 'webglcontextlost' : 'webglcontextrestored', () => setTimeout(resolve, 0), { once: true });
    if (l) window.fxTestLoseContext.loseContext(); else window.fxTestLoseContext.restoreContext();
  }), lose);
}

// The share of pixels that differ by more than a little between two pictures of the same size.
function differing(a, b) {
  assert.equal(a.data.length, b.data.length);
  let n = 0;
  for (let i = 0; i < a.data.length; i += 4)
    if (Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]) > 24) ++n;
  return n / (a.data.length / 4);
}

// The page draws again at its next animation frame (manual mode: without running the game).
const nextPaint = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

test('a WebGL context lost mid-run pauses the game, and once restored the picture and the run go on', async () => {
  const { page, ctx, errors } = await startedRun('?seed=3&frames=manual');
  try {
    await step(page, 30);
    const before = await state(page);
    assert.ok(before.MyCharacterController.position[2] > 2, 'the run did not start');
    const drawn = await pixels(page);

    await loseContext(page, true);
    let st = await stats(page);
    assert.equal(st.contextLost, true, 'the page did not hear the loss');
    // No picture, no play: the game waits where it was.
    await step(page, 30);
    const away = await state(page);
    assert.equal(away.frame, before.frame);
    assert.deepEqual(away.MyCharacterController.position, before.MyCharacterController.position);

    await loseContext(page, false);
    st = await stats(page);
    assert.equal(st.contextLost, false, 'the page did not hear the restore');
    assert.equal(st.contextRestores, 1);
    assert.equal(st.ended, false, 'the renderer could not start again in the new context');
    // The same state drawn again in the new context is the same picture: the scene, the sky, the
    // UI's shapes and texts (its font texture was made again). A renderer that drew with the old
    // context's objects would leave it black, cleared to the sky, or without its UI.
    await nextPaint(page);
    const back = await pixels(page);
    const off = differing(drawn, back);
    assert.ok(off < 0.002, `${(off * 100).toFixed(2)} % of the picture differs from before the loss`);

    await step(page, 30);
    const after = await state(page);
    assert.equal(after.frame, before.frame + 30, 'the frames did not go on');
    assert.ok(after.MyCharacterController.position[2] > before.MyCharacterController.position[2] + 1,
      `the character stood still after the restore (z ${before.MyCharacterController.position[2]} to ${after.MyCharacterController.position[2]})`);
    assert.ok(differing(back, await pixels(page)) > 0.01, 'the picture did not move on with the run');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

// A phone of today held upright: 390×844 CSS pixels at 3 device pixels each.
const TALL_PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// The CSS size of a UI element as drawn (its rect in the game's picture, letterboxed in the canvas).
async function cssSize(page, name, phone) {
  const s = await state(page);
  const e = s.ui[name];
  assert.ok(e && e.active, `${name} is not on screen`);
  const [cw] = (await stats(page)).canvas;
  const k = cw / phone.width; // drawing-buffer pixels per CSS pixel
  return { w: e.rect[2] / k, h: e.rect[3] / k };
}

test('at 390×844 every button of the start screen, the shop and the settings is at least 44×44 CSS px and every text at least 12 px', async () => {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.setViewport(TALL_PHONE);
    await page.goto(base + '?seed=1&frames=manual');
    await page.evaluate(() => window.fendrix.ready);
    await step(page, 80);
    const check = async (screen, buttons) => {
      for (const name of buttons) {
        const { w, h } = await cssSize(page, name, TALL_PHONE);
        assert.ok(w >= 44 && h >= 44, `${screen}: ${name} is ${w.toFixed(1)}×${h.toFixed(1)} CSS px`);
      }
      const texts = await page.evaluate(() => window.fendrix.uiTexts());
      assert.ok(texts.length >= 10, `${screen}: only ${texts.length} texts drawn`);
      for (const t of texts) assert.ok(t.css >= 12, `${screen}: ${t.name} is drawn at ${t.css.toFixed(1)} CSS px`);
    };
    await check('start screen and shop', ['settingsButton', 'openClothGO', 'attackSpeedButton', 'startBombCountButton',
      'areaEffectButton', 'upgradeEggButton', 'upgradeGunButton']);
    const gear = await centreOfPhone(page, 'settingsButton', TALL_PHONE);
    await page.touchscreen.tap(gear.x, gear.y);
    await step(page, 40); // the panel's pop is over
    await check('settings', ['musicOn', 'soundOn', 'vibrationOn', 'noAds', 'settingsBack']);
    // The switched-off look of a toggle is as large (one of them, pressed).
    const music = await centreOfPhone(page, 'musicOn', TALL_PHONE);
    await page.touchscreen.tap(music.x, music.y);
    await step(page, 20);
    await check('settings, music off', ['musicOff']);
  } finally {
    await ctx.close();
  }
});

// The centre of a UI element in CSS pixels on `phone`.
async function centreOfPhone(page, name, phone) {
  const s = await state(page);
  const [cw, ch] = (await stats(page)).canvas;
  let vw = Math.min(cw, Math.floor((ch * 9) / 16));
  let vh = Math.floor((vw * 16) / 9);
  if (vh > ch) { vh = ch; vw = Math.floor((ch * 9) / 16); }
  const k = cw / phone.width;
  const [x, y, w, h] = s.ui[name].rect;
  return { x: ((cw - vw) / 2 + x + w / 2) / k, y: ((ch - vh) / 2 + y + h / 2) / k };
}

test('a phone turned sideways gets a card asking to turn it upright, and the game waits under it', async () => {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.setViewport(TALL_PHONE);
    await page.goto(base + '?seed=1');
    await page.evaluate(() => window.fendrix.ready);
    await until(page, (s) => s.frame > 20, 'frames');
    const turnCard = () => page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
    assert.equal(await turnCard(), false, 'the card shows on a phone held upright');
    await page.setViewport({ ...TALL_PHONE, width: 844, height: 390 });
    await until(page, () => true, 'a frame'); // let the resize reach the page
    assert.equal(await turnCard(), true, 'no card on a phone held sideways');
    assert.equal((await stats(page)).covered, true);
    const under = (await state(page)).frame;
    await new Promise((r) => setTimeout(r, 500));
    assert.equal((await state(page)).frame, under, 'the game ran under the card');
    await page.setViewport(TALL_PHONE);
    await until(page, (s) => s.frame > under + 5, 'frames once the phone is upright again');
    assert.equal(await turnCard(), false);
    // Opened sideways: the first picture is drawn under the card (the loading screen goes), and
    // the game waits there until the phone is turned.
    await page.setViewport({ ...TALL_PHONE, width: 844, height: 390 });
    await page.reload();
    await page.evaluate(() => window.fendrix.ready);
    assert.equal(await turnCard(), true);
    assert.equal(await page.evaluate(() => document.getElementById('loading').hidden), true, 'the loading screen stayed');
    const first = (await state(page)).frame;
    await new Promise((r) => setTimeout(r, 300));
    assert.equal((await state(page)).frame, first, 'the game ran under the card');
    await page.setViewport(TALL_PHONE);
    await until(page, (s) => s.frame > first + 5, 'frames once the phone opened sideways is upright');
    // A desktop window wider than tall (a mouse, no touch) plays on, letterboxed, with no card.
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 1, isMobile: false, hasTouch: false });
    await page.reload();
    await page.evaluate(() => window.fendrix.ready);
    const f0 = (await state(page)).frame;
    await until(page, (s) => s.frame > f0 + 5, 'frames in a wide desktop window');
    assert.equal(await turnCard(), false, 'a card on a desktop window');
  } finally {
    await ctx.close();
  }
});

// A run that wins its castle with nothing but the tap that starts it: whether the character gets
// through depends on the track the seed lays, so seeds are tried in turn. The page is left on the
// reward screen (null when no seed won).
async function wonRun(seeds) {
  for (const seed of seeds) {
    const opened = await startedRun(`?seed=${seed}&frames=manual`);
    for (let i = 0; i < 60; ++i) {
      await step(opened.page, 60);
      const s = await state(opened.page);
      if (s.ui.claimNonVideoObj && s.ui.claimNonVideoObj.active) return opened;
      if (s.ui.retryButton && s.ui.retryButton.active) break; // this track threw the character off
    }
    await opened.ctx.close();
  }
  return null;
}

test('a reload keeps the coins, the level and the castle', async () => {
  const won = await wonRun([2, 3, 8, 1, 5, 6, 7, 4]);
  assert.ok(won, 'no seed gave a run that wins the first castle');
  const { page, ctx } = won;
  try {
    await step(page, 120); // the reward panel shows itself first
    const at = await centreOf(page, 'claimNonVideoObj');
    await page.touchscreen.tap(at.x, at.y);
    // The claimed coins count up on screen and are stored when the count is done.
    let s;
    for (let i = 0; i < 20; ++i) {
      await step(page, 60);
      s = await state(page);
      if (s.prefs.myCoin > 0 && s.prefs.myCoin === s.GameSetup.myCoin) break;
    }
    const before = s.GameSetup;
    assert.ok(before.myCoin > 0 && before.castleLevel > 0, `nothing to keep: ${before.myCoin} coins, castle ${before.castleLevel}`);
    await page.evaluate(() => window.fendrix.saved());
    await page.reload();
    await page.evaluate(() => window.fendrix.ready);
    // The loader scene comes first; the game reads the store as its scene starts.
    let s1;
    for (let i = 0; i < 30; ++i) {
      await step(page, 1);
      s1 = await state(page);
      if (s1.scene === 1) break;
    }
    assert.equal(s1.scene, 1, 'the game scene did not come after the reload');
    await step(page, 2);
    const kept = (await state(page)).GameSetup;
    for (const key of ['myCoin', 'level', 'castleLevel'])
      assert.equal(kept[key], before[key], `${key} after the reload`);
  } finally {
    await ctx.close();
  }
});

test('the manifest offers a maskable icon: the sky to every edge, the egg inside the circle every mask keeps', async () => {
  const ctx = await browser.createBrowserContext();
  try {
    const page = await ctx.newPage();
    await page.goto(base + 'manifest.webmanifest');
    const found = await page.evaluate(async () => {
      const m = await (await fetch('manifest.webmanifest')).json();
      const icon = m.icons.find((i) => String(i.purpose).split(' ').includes('maskable'));
      if (!icon) return null;
      const img = new Image();
      img.src = icon.src;
      await img.decode();
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const at = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data);
      const w = img.width;
      // Opaque at the corners and the edges' middles; the egg's white at the middle, and nothing
      // of it beyond the safe circle (radius 40 % of the side) on the diagonals or above.
      return { icon, width: w, height: img.height, corners: [at(0, 0), at(w - 1, 0), at(0, w - 1), at(w - 1, w - 1), at(w / 2, 0)],
        middle: at(w / 2, w * 0.45), outside: [at(w * 0.5, w * 0.09), at(w * 0.2, w * 0.2), at(w * 0.8, w * 0.2)] };
    });
    assert.ok(found, 'no icon with purpose maskable in the manifest');
    assert.equal(found.icon.sizes, `${found.width}x${found.height}`);
    assert.ok(found.width >= 512, `the maskable icon is ${found.width} px`);
    for (const p of found.corners) assert.equal(p[3], 255, `a see-through edge pixel ${p}`);
    const whiteish = (p) => p[0] > 200 && p[1] > 200 && p[2] > 190 && Math.abs(p[0] - p[2]) < 40;
    assert.ok(whiteish(found.middle), `the middle is ${found.middle}, not the egg`);
    for (const p of found.outside) assert.ok(!whiteish(p), `the egg reaches outside the safe circle (${p})`);
  } finally {
    await ctx.close();
  }
});

test('after the first visit the page starts with the network gone', async () => {
  const ctx = await browser.createBrowserContext();
  const { server: own, url } = await serve(site, 0);
  let open = true;
  try {
    const page = await ctx.newPage();
    await page.setViewport(PHONE);
    await page.goto(url);
    await page.evaluate(() => window.fendrix.ready);
    // The service worker has taken the build into its cache once it is active.
    await page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
      return reg.active.state;
    });
    await new Promise((r) => own.close(r));
    open = false;
    await page.setOfflineMode(true);
    await page.reload();
    const ms = await page.evaluate(() => window.fendrix.ready);
    assert.ok(ms > 0);
    await until(page, (s) => s.ui.startButton && s.ui.startButton.active, 'the start screen offline');
  } finally {
    if (open) own.close();
    await ctx.close();
  }
});
