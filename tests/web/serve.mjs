// Serves the web build's site folder over HTTP: the browser tests start it on a free port, and a
// person can start it to play: node tests/web/serve.mjs [--port 8080] [--host 0.0.0.0] [--root DIR]
// Only files inside the root are served (no listings, no paths outside it).
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { extname, join, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
};

export const DEFAULT_ROOT = resolve(fileURLToPath(new URL('../../build-web/site', import.meta.url)));

// Starts serving `root`; resolves to { server, url } once listening. Port 0 picks a free port.
export function startServer(root = DEFAULT_ROOT, { host = '127.0.0.1', port = 0 } = {}) {
  const base = resolve(root);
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
    let info;
    if (file.startsWith(base + sep) && !path.includes('\0')) {
      try {
        info = statSync(file);
      } catch {}
    }
    if (!info || !info.isFile() || (req.method !== 'GET' && req.method !== 'HEAD')) {
      res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
      return;
    }
    res.writeHead(200, {
      'content-type': TYPES[extname(file)] || 'application/octet-stream',
      'content-length': info.size,
      'cache-control': 'no-cache',
    });
    if (req.method === 'HEAD') res.end();
    else createReadStream(file).pipe(res);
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
