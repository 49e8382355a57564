// Serves the web build's site folder over HTTP: the browser tests start it on a free port, and a
// person can start it to play: node tests/web/serve.mjs [--port 8080] [--host 0.0.0.0] [--root DIR]
// Only files inside the root are served (no listings, no paths outside it).
//
// Compressed when the browser takes it: a file's ".br" or ".gz" twin beside it (the web build
// writes them, tests/web/compress-site.mjs) is sent when it is at least as new as the file;
// other text and binary files of the game are gzipped here once and kept in memory. The game's
// files shrink to about a third, which on a phone's link is most of the loading time.
import { createServer } from 'node:http';
import { createReadStream, readFileSync, statSync } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};
// What is worth compressing (PNGs are compressed already).
const COMPRESSIBLE = new Set(['.html', '.js', '.mjs', '.json', '.wasm', '.data']);
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];  // the order a browser's choice is taken in

export const DEFAULT_ROOT = resolve(fileURLToPath(new URL('../../build-web/site', import.meta.url)));

// The encodings an Accept-Encoding header allows ("gzip, deflate, br", q=0 refuses one).
export function acceptedEncodings(header = '') {
  const accepted = new Set();
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) accepted.add(name);
  }
  return accepted;
}

function statFile(file) {
  try {
    const info = statSync(file);
    return info.isFile() ? info : null;
  } catch {
    return null;
  }
}

// Starts serving `root`; resolves to { server, url } once listening. Port 0 picks a free port.
// compress: false sends every file as it is (to compare loading times).
export function startServer(root = DEFAULT_ROOT, { host = '127.0.0.1', port = 0, compress = true } = {}) {
  const base = resolve(root);
  const gzipped = new Map();  // file -> { mtimeMs, size, body }: compressed here, once per version
  const server = createServer((req, res) => {
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end('bad path');
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(join(base, path));
    const info = file.startsWith(base + sep) && !path.includes('\0') ? statFile(file) : null;
    if (!info || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
      return;
    }
    const ext = extname(file);
    const headers = { 'content-type': TYPES[ext] || 'application/octet-stream', 'cache-control': 'no-cache' };
    let body = null;      // a Buffer to send, or null for the file itself
    let source = file;
    let size = info.size;
    if (compress && COMPRESSIBLE.has(ext)) {
      headers.vary = 'accept-encoding';
      const accepted = acceptedEncodings(req.headers['accept-encoding']);
      const twin = ENCODINGS.filter(([name]) => accepted.has(name))
        .map(([name, suffix]) => ({ name, file: file + suffix, info: statFile(file + suffix) }))
        .find((t) => t.info && t.info.mtimeMs >= info.mtimeMs);
      if (twin) {
        headers['content-encoding'] = twin.name;
        source = twin.file;
        size = twin.info.size;
      } else if (accepted.has('gzip')) {
        let cached = gzipped.get(file);
        if (!cached || cached.mtimeMs !== info.mtimeMs || cached.size !== info.size) {
          cached = { mtimeMs: info.mtimeMs, size: info.size, body: gzipSync(readFileSync(file)) };
          gzipped.set(file, cached);
        }
        headers['content-encoding'] = 'gzip';
        body = cached.body;
        size = body.length;
      }
    }
    headers['content-length'] = size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else if (body) res.end(body);
    else createReadStream(source).pipe(res);
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, () => {
      const { port: p } = server.address();
      done({ server, url: `http://${host === '0.0.0.0' ? '127.0.0.1' : host}:${p}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const arg = (name, fallback) => {
    const i = process.argv.indexOf(name);
    return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
  };
  const host = arg('--host', '127.0.0.1');
  const port = Number(arg('--port', '8080'));
  const { url } = await startServer(arg('--root', DEFAULT_ROOT), { host, port });
  console.log(`serving ${arg('--root', DEFAULT_ROOT)} at ${url}` +
              (host === '0.0.0.0' ? ` (and on this machine's network address, port ${port})` : ''));
}
