// The site's compression: platform/web/shell/compress.mjs writes .br and .gz copies at build time and
// scripts/web-serve.mjs picks one by the request's Accept-Encoding. A small site of its own (a page,
// a script, a binary that compresses, a picture that does not), compressed by the build's own step.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serve } from '../../scripts/web-serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
let dir, server, base;
const files = {
  'index.html': Buffer.from('<!doctype html><title>x</title>' + '<p>runner</p>'.repeat(200)),
  'game.wasm': Buffer.from(Array.from({ length: 40000 }, (_, i) => (i * 7) % 13)),
  'icon.png': Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 2654435761) % 251)), // noise
};

before(async () => {
  dir = mkdtempSync(join(tmpdir(), 'fendrix-serve-'));
  for (const [name, body] of Object.entries(files)) writeFileSync(join(dir, name), body);
  execFileSync(process.execPath, [join(here, '../../platform/web/shell/compress.mjs'), dir]);
  ({ server, url: base } = await serve(dir, 0));
});

after(() => {
  if (server) server.close();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

function get(path, acceptEncoding) {
  return new Promise((ok, fail) => {
    const headers = acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding };
    request(new URL(path, base), { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', fail).end();
  });
}

test('the build writes compressed copies only where they are smaller', () => {
  assert.ok(existsSync(join(dir, 'index.html.br')) && existsSync(join(dir, 'index.html.gz')));
  assert.ok(existsSync(join(dir, 'game.wasm.br')) && existsSync(join(dir, 'game.wasm.gz')));
  assert.ok(!existsSync(join(dir, 'icon.png.br')) && !existsSync(join(dir, 'icon.png.gz')), 'a picture was compressed');
});

const cases = [
  // [what, path, Accept-Encoding, the encoding served (null: the file itself)]
  ['a browser: brotli first', 'game.wasm', 'gzip, deflate, br', 'br'],
  ['br, gzip', 'index.html', 'br, gzip', 'br'],
  ['gzip only', 'game.wasm', 'gzip', 'gzip'],
  ['brotli refused with q=0', 'game.wasm', 'br;q=0, gzip', 'gzip'],
  ['any encoding', 'game.wasm', '*', 'br'],
  ['all refused', 'game.wasm', '*;q=0', null],
  ['identity only', 'game.wasm', 'identity', null],
  ['no header', 'game.wasm', undefined, null],
  ['the folder\'s page', '/', 'br, gzip', 'br'],
  ['nothing smaller to send', 'icon.png', 'br, gzip', null],
];

for (const [what, path, accept, served] of cases) {
  test(`Accept-Encoding ${JSON.stringify(accept)} for ${path} (${what}): ${served || 'the file itself'}`, async () => {
    const r = await get(path, accept);
    assert.equal(r.status, 200);
    const name = path === '/' ? 'index.html' : path;
    const original = files[name];
    assert.equal(r.headers['content-encoding'], served || undefined);
    assert.equal(Number(r.headers['content-length']), r.body.length);
    const decoded = served === 'br' ? brotliDecompressSync(r.body) : served === 'gzip' ? gunzipSync(r.body) : r.body;
    assert.ok(decoded.equals(original), 'the answer does not decode to the file');
    if (served) assert.ok(r.body.length < original.length, 'the compressed answer is not smaller');
    // Caches must keep the answers to different headers apart, whichever went out.
    assert.equal(r.headers.vary, name === 'icon.png' ? undefined : 'Accept-Encoding');
    assert.equal(r.headers['content-type'].split(';')[0], { 'index.html': 'text/html', 'game.wasm': 'application/wasm', 'icon.png': 'image/png' }[name]);
  });
}
