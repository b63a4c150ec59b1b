// Writes FILE.br and FILE.gz beside each compressible file of the site (at build time, so that a
// server only picks one by the request's Accept-Encoding: scripts/web-serve.mjs, or a static host
// set up as the README says). Pictures are compressed already and are left alone, as is any copy
// that would not be smaller than its file.
//   node compress.mjs SITE
import { readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

export const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.svg', '.css']);

const site = process.argv[2];
if (!site) {
  console.error('usage: node compress.mjs SITE');
  process.exit(2);
}
let raw = 0, br = 0, gz = 0;
for (const name of readdirSync(site).sort()) {
  const file = join(site, name);
  if (!statSync(file).isFile() || !COMPRESSIBLE.has(extname(name))) continue;
  const body = readFileSync(file);
  const copies = {
    '.br': brotliCompressSync(body, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length },
    }),
    '.gz': gzipSync(body, { level: 9 }),
  };
  raw += body.length;
  for (const [ext, data] of Object.entries(copies)) {
    const small = data.length < body.length;
    // A copy left from an earlier build would be served for a file it no longer matches.
    if (small) writeFileSync(file + ext, data); else rmSync(file + ext, { force: true });
    if (ext === '.br') br += small ? data.length : body.length; else gz += small ? data.length : body.length;
  }
}
console.log(`site: ${raw} bytes to compress, ${br} as brotli, ${gz} as gzip`);
