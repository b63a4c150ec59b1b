// Figures of the web build in headless Chromium (printed, never asserted):
//   node bench/web/web_bench.mjs [SITE]      (SITE defaults to build/web/site)
// - navigation to the first drawn frame (a fresh browser profile each load: nothing cached),
// - the bytes the browser transferred for a load, and what gzip makes of the site's files,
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
import { createRequire } from 'node:module';
import { serve } from '../../scripts/web-serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../../tests/web/package.json'));
const puppeteer = require('puppeteer-core');
const site = resolve(process.argv[2] || join(here, '../../build/web/site'));
const PHONE = { width: 405, height: 720, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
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
  let raw = 0, gz = 0;
  for (const f of readdirSync(site)) {
    const b = readFileSync(join(site, f));
    raw += b.length;
    gz += gzipSync(b, { level: 9 }).length;
  }
  console.log(`site files: ${fmt(raw / 1e6, 2)} MB, ${fmt(gz / 1e6, 2)} MB gzipped`);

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
  console.log(`transferred by the page's own load: ${fmt(median(transferred) / 1e6, 2)} MB (uncompressed by this server)`);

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
