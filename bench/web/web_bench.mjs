// Figures of the web build in headless Chromium (printed, never asserted), from one run:
//   node bench/web/web_bench.mjs [SITE] [--play-seconds N]   (SITE defaults to build/web/site)
// - the site's files, raw and as the server sends them (brotli where the build wrote a copy),
// - a cold load on an emulated phone (fast 4G: 9 Mbit/s down, 1.5 up, 60 ms; the CPU 4× slower,
//   390×844 at 3×; a fresh browser profile each time): the bytes transferred, the first paint of
//   the loading bar with bytes in it and the first drawn frame (targets 1.5 MB, 1 s and 3 s),
// - a minute of live play at 4× CPU and 3 device pixels per CSS pixel, the canvas drawn at 3
//   (?dpr=3, as before the cap) and at the cap of 2: frames per second and frames over 50 ms,
// - the game's time per frame (Host::Frame) over a scripted run in the manual mode: 1270 frames
//   at 1/60 s each with the tap on the start button at frame 70, as the window's screenshot mode
//   plays bench/web/tap70.jsonl (`fendrix --screenshot x.png --frames 1270 --seed 1 --script ...`
//   prints the native figure),
// - draw calls per frame on the start screen and in the run.
// Uses the puppeteer-core installed by tests/web (npm ci there).
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { serve } from '../../scripts/web-serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../../tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const args = process.argv.slice(2);
const flag = args.indexOf('--play-seconds');
const PLAY_SECONDS = flag >= 0 ? Number(args.splice(flag, 2)[1]) : 60;
const site = resolve(args[0] || join(here, '../../build/web/site'));
const PHONE = { width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const TALL_PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const FAST_4G = { offline: false, latency: 60, downloadThroughput: 9e6 / 8, uploadThroughput: 1.5e6 / 8 };
const LOADS = 5;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const fmt = (x, d = 1) => Number(x).toFixed(d);

async function launch(profile) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.geteuid && process.geteuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: process.env.FENDRIX_CHROMIUM || '/usr/bin/chromium', headless: true, args, userDataDir: profile });
}

const { server, url } = await serve(site, 0);
try {
  console.log(`== web build: ${site}`);
  let raw = 0, gz = 0, sent = 0;
  const each = [];
  for (const f of readdirSync(site).sort()) {
    if (/\.(br|gz)$/.test(f)) continue;
    const b = readFileSync(join(site, f));
    raw += b.length;
    gz += gzipSync(b, { level: 9 }).length;
    const br = existsSync(join(site, f + '.br')) ? readFileSync(join(site, f + '.br')).length : b.length;
    sent += br;
    each.push(`${f} ${fmt(b.length / 1e3, 0)} KB (${fmt(br / 1e3, 0)})`);
  }
  console.log(`site files: ${fmt(raw / 1e6, 2)} MB, ${fmt(gz / 1e6, 2)} MB gzipped, ${fmt(sent / 1e6, 2)} MB as served to a browser ` +
    `that takes brotli: ${each.join(', ')}`);

  // A cold first visit of a phone on fast 4G with its CPU 4x slower.
  const phoneLoads = { firstFrame: [], firstProgress: [], bytes: [], fcp: [] };
  for (let i = 0; i < 3; ++i) {
    const profile = mkdtempSync(join(tmpdir(), 'fendrix-bench-'));
    const browser = await launch(profile);
    try {
      const page = await browser.newPage();
      await page.setViewport(TALL_PHONE);
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', FAST_4G);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      let bytes = 0;
      cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
      await page.goto(url + '?seed=1', { waitUntil: 'domcontentloaded' });
      // (A build before the loading screen made window.fendrix only with its script.)
      await page.waitForFunction(() => window.fendrix && window.fendrix.ready, { timeout: 60000, polling: 20 });
      phoneLoads.firstFrame.push(await page.evaluate(() => window.fendrix.ready));
      const m = await page.evaluate(() => ({ progress: window.fendrixLoading ? window.fendrixLoading.firstProgressMs : null,
        fcp: (performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime }));
      if (m.progress !== null) phoneLoads.firstProgress.push(m.progress);
      if (m.fcp !== undefined) phoneLoads.fcp.push(m.fcp);
      phoneLoads.bytes.push(bytes);
    } finally {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
  console.log(`cold load, fast 4G (9 Mbit/s, 60 ms) and 4x CPU, ${TALL_PHONE.width}x${TALL_PHONE.height} at ${TALL_PHONE.deviceScaleFactor}x, 3 loads: ` +
    `transferred median ${fmt(median(phoneLoads.bytes) / 1e6, 2)} MB (target 1.5); ` +
    `first progress paint median ${phoneLoads.firstProgress.length ? fmt(median(phoneLoads.firstProgress), 0) + ' ms' : 'none (no loading bar)'} (target 1000); ` +
    `first contentful paint median ${fmt(median(phoneLoads.fcp), 0)} ms; ` +
    `first drawn frame median ${fmt(median(phoneLoads.firstFrame), 0)} ms (min ${fmt(Math.min(...phoneLoads.firstFrame), 0)}, max ${fmt(Math.max(...phoneLoads.firstFrame), 0)}; target 3000)`);

  // Live play at 4x CPU on a 3x screen, the canvas at 3 (no cap) and at the page's cap.
  for (const [what, query] of [['canvas at 3 (?dpr=3, as before the cap)', '&dpr=3'], ['canvas at the cap of 2', '']]) {
    const profile = mkdtempSync(join(tmpdir(), 'fendrix-bench-'));
    const browser = await launch(profile);
    try {
      const page = await browser.newPage();
      await page.setViewport(TALL_PHONE);
      await page.goto(url + '?seed=1' + query);
      await page.evaluate(() => window.fendrix.ready);
      const cdp = await page.createCDPSession();
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      await new Promise((r) => setTimeout(r, 1500));
      const s = await page.evaluate(() => window.fendrix.state());
      const st = await page.evaluate(() => window.fendrix.stats());
      const [bx, by, bw, bh] = s.ui.startButton.rect;
      const [cw, ch] = st.canvas;
      const vw = Math.min(cw, Math.floor((ch * 9) / 16)), vh = Math.floor((vw * 16) / 9), k = cw / TALL_PHONE.width;
      await page.touchscreen.tap(((cw - vw) / 2 + bx + bw / 2) / k, ((ch - vh) / 2 + by + bh / 2) / k);
      // Every animation frame's interval, from the page itself.
      const intervals = await page.evaluate((seconds) => new Promise((resolve) => {
        const out = [];
        let last = null;
        const end = performance.now() + seconds * 1000;
        const tick = (t) => {
          if (last !== null) out.push(t - last);
          last = t;
          if (t < end) requestAnimationFrame(tick); else resolve(out);
        };
        requestAnimationFrame(tick);
      }), PLAY_SECONDS);
      const total = intervals.reduce((a, b) => a + b, 0);
      const slow = intervals.filter((d) => d > 50).length;
      const end = await page.evaluate(() => window.fendrix.stats());
      console.log(`play at 4x CPU, ${TALL_PHONE.width}x${TALL_PHONE.height} at 3x, ${what}, canvas ${end.canvas.join('x')}: ` +
        `${fmt(intervals.length / (total / 1000), 1)} fps over ${fmt(total / 1000, 0)} s, ${slow} frames over 50 ms ` +
        `(${fmt((slow / intervals.length) * 100, 1)} %), median frame ${fmt(median(intervals), 1)} ms; ` +
        `the page's draw ${fmt(end.drawMsMean, 1)} ms and game ${fmt(end.gameMsMean, 2)} ms a frame on average`);
    } finally {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }

  const firsts = [], transferred = [], steps = {};
  for (let i = 0; i < LOADS; ++i) {
    const profile = mkdtempSync(join(tmpdir(), 'fendrix-bench-'));
    const browser = await launch(profile);
    try {
      const page = await browser.newPage();
      await page.setViewport(PHONE);
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      let bytes = 0;
      cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
      await page.goto(url + '?seed=1');
      firsts.push(await page.evaluate(() => window.fendrix.ready));
      // Where the time went: the files' arrival, then the start-up steps of the game.
      const marks = await page.evaluate(() => {
        const m = {};
        for (const e of performance.getEntriesByType('resource')) {
          const f = e.name.split('/').pop().split('?')[0];
          if (/^fendrix\.(js|wasm|data)$/.test(f)) m[f + ' received'] = e.responseEnd;
        }
        return Object.assign(m, window.fendrix.stats().startup);
      });
      for (const [k, v] of Object.entries(marks)) (steps[k] = steps[k] || []).push(v);
      await page.evaluate(() => navigator.serviceWorker.ready);
      transferred.push(bytes);
    } finally {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    }
  }
  console.log(`navigation to first drawn frame: median ${fmt(median(firsts), 0)} ms ` +
    `(min ${fmt(Math.min(...firsts), 0)}, max ${fmt(Math.max(...firsts), 0)}; ${LOADS} loads, empty cache, ` +
    `${PHONE.width}x${PHONE.height} at ${PHONE.deviceScaleFactor}x)`);
  console.log('  start-up (median ms after the navigation): ' +
    Object.entries(steps).sort((a, b) => median(a[1]) - median(b[1])).map(([k, v]) => `${k} ${fmt(median(v), 0)}`).join(', '));
  console.log(`transferred by the page's own load (unthrottled): ${fmt(median(transferred) / 1e6, 2)} MB`);

  const profile = mkdtempSync(join(tmpdir(), 'fendrix-bench-'));
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    await page.goto(url + '?seed=1&frames=manual');
    await page.evaluate(() => window.fendrix.ready);
    await page.evaluate(() => window.fendrix.resetStats());
    await page.evaluate(() => window.fendrix.step(1));
    const startCalls = (await page.evaluate(() => window.fendrix.stats())).drawCalls;
    await page.evaluate(() => window.fendrix.step(69));
    const s = await page.evaluate(() => window.fendrix.state());
    const [x, y, w, h] = s.ui.startButton.rect;
    const canvas = (await page.evaluate(() => window.fendrix.stats())).canvas;
    const scale = canvas[0] / PHONE.width;
    const vw = Math.min(canvas[0], Math.floor((canvas[1] * 9) / 16));
    const vh = Math.floor((vw * 16) / 9);
    await page.touchscreen.tap(((canvas[0] - vw) / 2 + x + w / 2) / scale, ((canvas[1] - vh) / 2 + y + h / 2) / scale);
    const calls = [], scene = [], ui = [];
    for (let i = 0; i < 20; ++i) {
      await page.evaluate(() => window.fendrix.step(60));
      const f = await page.evaluate(() => window.fendrix.stats());
      calls.push(f.drawCalls);
      scene.push(f.sceneDrawCalls);
      ui.push(f.uiDrawCalls);
    }
    const st = await page.evaluate(() => window.fendrix.stats());
    console.log(`game time per frame (wasm, frames 0-1270, the tap at frame 70): mean ${fmt(st.gameMsMean, 3)} ms, ` +
      `max ${fmt(st.gameMsMax, 2)} ms over ${st.frames} frames`);
    console.log(`draw calls per frame: start screen ${startCalls}; in the run median ${median(calls)} ` +
      `(min ${Math.min(...calls)}, max ${Math.max(...calls)}; scene median ${median(scene)} with the sky, UI median ${median(ui)}; ` +
      `${st.meshes} meshes in the last frame)`);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
} finally {
  server.close();
}
