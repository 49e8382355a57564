// Readies a built site folder for serving: beside each of the game's files a brotli (".br") and
// a gzip (".gz") twin that a server sends to browsers that take them (tests/web/serve.mjs does;
// so do most static servers, e.g. with their "static gzip/brotli" setting), and "files.json",
// the size of each file as the page receives it, from which the page tells its loading
// progress in bytes whatever the server compresses.
//   node tests/web/compress-site.mjs SITE_DIR        (scripts/build-web.sh runs it)
// A twin newer than its file is left as it is, so a second run costs nothing.
import { readFileSync, readdirSync, statSync, writeFileSync, renameSync } from 'node:fs';
import { extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const COMPRESSED = new Set(['.html', '.js', '.mjs', '.wasm', '.data']);

const site = process.argv[2];
if (!site) {
  console.error('usage: node tests/web/compress-site.mjs SITE_DIR');
  process.exit(2);
}

// Written beside and renamed over, so a server never sends half a file.
function writeWhole(file, data) {
  writeFileSync(file + '.part', data);
  renameSync(file + '.part', file);
}

const sizes = {};
let made = 0;
for (const name of readdirSync(site).sort()) {
  const file = join(site, name);
  if (!COMPRESSED.has(extname(name)) || !statSync(file).isFile()) continue;
  const info = statSync(file);
  sizes[name] = info.size;
  const fresh = (twin) => {
    try {
      return statSync(twin).mtimeMs >= info.mtimeMs;
    } catch {
      return false;
    }
  };
  if (fresh(file + '.br') && fresh(file + '.gz')) continue;
  const data = readFileSync(file);
  writeWhole(file + '.gz', gzipSync(data, { level: 9 }));
  writeWhole(file + '.br', brotliCompressSync(data, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length },
  }));
  made++;
}
writeWhole(join(site, 'files.json'), JSON.stringify(sizes) + '\n');
const total = Object.values(sizes).reduce((a, b) => a + b, 0);
const br = Object.keys(sizes).reduce((a, n) => a + statSync(join(site, n + '.br')).size, 0);
console.log(`compress-site: ${Object.keys(sizes).length} files, ${(total / 1e6).toFixed(2)} MB, ` +
            `${(br / 1e6).toFixed(2)} MB with brotli${made ? ` (${made} compressed now)` : ''}`);
