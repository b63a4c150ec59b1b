// Serves a folder of static files over HTTP on the loopback interface (the web build's site):
//   node scripts/web-serve.mjs DIR [PORT]     (PORT 0 picks a free one; the URL is printed)
// Also imported by the browser tests: serve(dir, port) resolves to {server, url}.
// A file with a FILE.br or FILE.gz beside it (the build writes them) goes compressed to a client
// whose Accept-Encoding takes that encoding, brotli first, with Content-Encoding and
// `Vary: Accept-Encoding`; other clients get the file itself.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// The encodings an Accept-Encoding header takes, by name: q=0 refuses one, `*` stands for the
// others (RFC 9110, 12.5.3). No header at all takes none here: a client that does not say it can
// decode (curl without --compressed) gets the file itself.
export function acceptedEncodings(header) {
  const taken = new Map();
  for (const part of String(header ?? '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    let q = 1;
    for (const p of params) {
      const m = /^\s*q\s*=\s*([0-9.]+)\s*$/.exec(p);
      if (m) q = Number(m[1]);
    }
    taken.set(name, q > 0);
  }
  return (enc) => (taken.has(enc) ? taken.get(enc) : taken.get('*') === true);
}

const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

async function isFile(path) {
  try {
    return (await stat(path)).isFile();
  } catch {
    return false;
  }
}

export function serve(dir, port = 0, host = '127.0.0.1') {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      let file = normalize(join(root, path));
      // Only files inside the folder: no way out through "..".
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error('outside'), { code: 'ENOENT' });
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const headers = { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      const takes = acceptedEncodings(req.headers['accept-encoding']);
      let body = null;
      let compressed = false;
      for (const [enc, ext] of ENCODINGS) {
        if (!(await isFile(file + ext))) continue;
        compressed = true; // the answer depends on the header, whichever copy goes
        if (body || !takes(enc)) continue;
        body = await readFile(file + ext);
        headers['Content-Encoding'] = enc;
      }
      if (compressed) headers.Vary = 'Accept-Encoding';
      if (!body) body = await readFile(file);
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (e) {
      res.writeHead(e.code === 'ENOENT' || e.code === 'ENOTDIR' ? 404 : 500, { 'Content-Type': 'text/plain' });
      res.end(e.code === 'ENOENT' || e.code === 'ENOTDIR' ? 'not found\n' : 'error\n');
    }
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => ok({ server, url: `http://${host}:${server.address().port}/` }));
  });
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error('usage: node scripts/web-serve.mjs DIR [PORT]');
    process.exit(2);
  }
  const { url } = await serve(dir, Number(port || 8080));
  console.log(`Serving ${dir} on ${url} (Ctrl+C stops)`);
}
