// The page's server without a browser: what it sends for which Accept-Encoding, and what it
// refuses to send.
//   node --test tests/web/serve.test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliCompressSync, brotliDecompressSync, gunzipSync } from 'node:zlib';
import { acceptedEncodings, startServer } from './serve.mjs';

let root, server, base;
const WASM = Buffer.alloc(200_000, 'wasm wasm ');
const SCRIPT = 'console.log("game");\n'.repeat(500);

before(async () => {
  root = mkdtempSync(join(tmpdir(), 'bricktown-serve-'));
  writeFileSync(join(root, 'bricktown.wasm'), WASM);
  writeFileSync(join(root, 'bricktown.wasm.br'), brotliCompressSync(WASM));
  writeFileSync(join(root, 'bricktown.js'), SCRIPT);
  // A twin older than its file is from an earlier build: it must not be sent.
  writeFileSync(join(root, 'bricktown.js.br'), brotliCompressSync('console.log("old");'));
  utimesSync(join(root, 'bricktown.js.br'), new Date(2000, 1, 1), new Date(2000, 1, 1));
  writeFileSync(join(root, 'icon.png'), Buffer.alloc(5000, 1));
  ({ server, url: base } = await startServer(root));
});

after(() => {
  server?.close();
  rmSync(root, { recursive: true, force: true });
});

function get(path, encoding) {
  return new Promise((done, fail) => {
    const req = request(base + path, { headers: encoding === undefined ? {} : { 'accept-encoding': encoding } }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', fail);
    req.end();
  });
}

test('a file goes out compressed the way the browser takes it, else as it is', async () => {
  const cases = [
    { path: 'bricktown.wasm', accept: 'gzip, deflate, br', encoding: 'br', plain: WASM },            // the build's twin
    { path: 'bricktown.wasm', accept: 'gzip', encoding: 'gzip', plain: WASM },                       // gzipped here
    { path: 'bricktown.wasm', accept: 'br;q=0, gzip', encoding: 'gzip', plain: WASM },
    { path: 'bricktown.wasm', accept: undefined, encoding: undefined, plain: WASM },
    { path: 'bricktown.js', accept: 'br, gzip', encoding: 'gzip', plain: Buffer.from(SCRIPT) },      // stale twin passed over
    { path: 'icon.png', accept: 'br, gzip', encoding: undefined, plain: Buffer.alloc(5000, 1) },     // compressed already
  ];
  for (const c of cases) {
    const r = await get(c.path, c.accept);
    const what = `${c.path} for "${c.accept}"`;
    assert.equal(r.status, 200, what);
    assert.equal(r.headers['content-encoding'], c.encoding, what);
    assert.equal(Number(r.headers['content-length']), r.body.length, what);
    const plain = c.encoding === 'br' ? brotliDecompressSync(r.body) : c.encoding === 'gzip' ? gunzipSync(r.body) : r.body;
    assert.ok(plain.equals(c.plain), `${what}: the bytes differ`);
    if (c.encoding) assert.ok(r.body.length < c.plain.length / 4, `${what}: ${r.body.length} bytes`);
  }
  assert.deepEqual([...acceptedEncodings('gzip;q=0.5, br;q=0, *')].sort(), ['*', 'gzip']);
});

test('nothing outside the site folder, no listings and no writes', async () => {
  for (const [path, method] of [['../etc/passwd', 'GET'], ['%2e%2e/%2e%2e/etc/passwd', 'GET'], ['nothing.js', 'GET'],
                                ['%E0%A4%A', 'GET'], ['bricktown.wasm', 'PUT']]) {
    const status = await new Promise((done, fail) => {
      const req = request(base + path, { method }, (res) => {
        res.resume();
        done(res.statusCode);
      });
      req.on('error', fail);
      req.end();
    });
    assert.ok(status === 404 || status === 400, `${method} ${path}: ${status}`);
  }
});
