// Browser tests of the web build: they serve build-web/site on a local port and play it in
// Debian's chromium as a phone in portrait (touch, high-density screen).
//   npm test (in tests/web), or node --test tests/web/game.test.mjs; the site must be built
//   (scripts/build-web.sh; scripts/test-web.sh builds, then runs these)
// CHROMIUM=/path/to/chromium picks the browser; BRICKTOWN_WEB_SITE the folder to serve;
// BRICKTOWN_WEB_COMPRESS=0 serves the files uncompressed (to compare loading times).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { accessSync, constants, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { DEFAULT_ROOT, startServer } from './serve.mjs';

const SITE = resolve(process.env.BRICKTOWN_WEB_SITE || DEFAULT_ROOT);
const SCREENSHOT = join(dirname(SITE), 'web-main-portrait.png');
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const LOAD_TIMEOUT = 120_000;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium (scripts/setup-web.sh) or set CHROMIUM');
}

let server, base, browser;

before(async () => {
  if (!existsSync(join(SITE, 'bricktown.wasm')))
    throw new Error(`no web build in ${SITE}: run scripts/build-web.sh first (scripts/test-web.sh builds and tests)`);
  ({ server, url: base } = await startServer(SITE, { compress: process.env.BRICKTOWN_WEB_COMPRESS !== '0' }));
  browser = await chromium.launch({
    executablePath: findChromium(),
    // WebGL2 without a GPU: ANGLE over SwiftShader. Nothing reaches the network.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Opens the page and waits until the game runs (or the page says why not); collects the page's
// errors, which a passing test expects to stay empty.
async function openPage(context, query = '') {
  const page = await context.newPage();
  const errors = [];
  const log = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    log.push(m.text());
    if (m.type() === 'error') errors.push(m.text());
  });
  await page.goto(base + query);
  await page.waitForFunction(() => document.body.dataset.state !== 'loading', null, { timeout: LOAD_TIMEOUT });
  return { page, errors, log };
}

async function openGame(context, query = '') {
  const opened = await openPage(context, query);
  const { state, message } = await opened.page.evaluate(() => ({
    state: document.body.dataset.state,
    message: document.getElementById('message-text').textContent,
  }));
  assert.equal(state, 'running', `the game did not start: ${message} ${opened.errors.join('; ')}`);
  return opened;
}

const gameState = (page) => page.evaluate(() => JSON.parse(Module.ccall('bricktown_state', 'string', [], [])));

async function waitForMain(page) {
  await page.waitForFunction(() => {
    const s = JSON.parse(Module.ccall('bricktown_state', 'string', [], []));
    return s && s.scene === 'Main' && s.player !== null && s.frames > 20;
  }, null, { timeout: LOAD_TIMEOUT, polling: 200 });
}

// The canvas as drawn this frame (read right after the game's own frame callback), reduced to a
// small picture: its distinct colours and its framebuffer size.
const canvasSummary = (page) => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => {
  const canvas = document.getElementById('canvas');
  const small = document.createElement('canvas');
  small.width = 48;
  small.height = 96;
  const g = small.getContext('2d');
  g.drawImage(canvas, 0, 0, small.width, small.height);
  const d = g.getImageData(0, 0, small.width, small.height).data;
  const colours = new Set();
  for (let i = 0; i < d.length; i += 4) colours.add(((d[i] >> 4) << 8) | ((d[i + 1] >> 4) << 4) | (d[i + 2] >> 4));
  done({ colours: colours.size, width: canvas.width, height: canvas.height });
})));

test('the page loads the game, which reaches the main scene and draws it in portrait, then in landscape', { timeout: 240_000 }, async () => {
  const context = await browser.newContext(PHONE);
  try {
    const { page, errors } = await openGame(context, '?seed=3');
    await waitForMain(page);
    const s = await gameState(page);
    assert.equal(s.level, 1);
    const picture = await canvasSummary(page);
    // 390×844 CSS pixels at the device's pixel ratio (3), held to at most 2.
    assert.deepEqual([picture.width, picture.height], [780, 1688]);
    assert.ok(picture.colours >= 8, `the canvas shows ${picture.colours} colours: nothing was drawn`);
    await page.screenshot({ path: SCREENSHOT, scale: 'css' });

    // Turned to landscape, the framebuffer follows the canvas and the game goes on drawing.
    await page.setViewportSize({ width: 844, height: 390 });
    const frames = (await gameState(page)).frames;
    await page.waitForFunction((f) => JSON.parse(Module.ccall('bricktown_state', 'string', [], [])).frames > f + 3, frames);
    const turned = await canvasSummary(page);
    assert.deepEqual([turned.width, turned.height], [1688, 780]);
    assert.ok(turned.colours >= 8, `the turned canvas shows ${turned.colours} colours`);
    await page.screenshot({ path: SCREENSHOT.replace('portrait', 'landscape'), scale: 'css' });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the kit showcase runs in the page and draws its stations', { timeout: 240_000 }, async () => {
  const context = await browser.newContext(PHONE);
  try {
    const { page, errors } = await openGame(context, '?scene=KitDemo&seed=2');
    await page.waitForFunction(() => {
      const s = JSON.parse(Module.ccall('bricktown_state', 'string', [], []));
      return s && s.scene === 'KitDemo' && s.frames > 60;
    }, null, { timeout: LOAD_TIMEOUT, polling: 200 });
    const picture = await canvasSummary(page);
    assert.ok(picture.colours >= 8, `the canvas shows ${picture.colours} colours: nothing was drawn`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a touch drag on the canvas walks the player; lifting the finger stops it', { timeout: 240_000 }, async () => {
  const context = await browser.newContext(PHONE);
  try {
    const { page, errors } = await openGame(context, '?seed=3');
    await waitForMain(page);
    const start = (await gameState(page)).player;
    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 7 }] });
    await touch('touchStart', 195, 600);
    for (let y = 590; y >= 520; y -= 10) await touch('touchMove', 195, y);
    const moved = (p) => Math.hypot(p[0] - start[0], p[2] - start[2]);
    await page.waitForFunction((from) => {
      const p = JSON.parse(Module.ccall('bricktown_state', 'string', [], [])).player;
      return Math.hypot(p[0] - from[0], p[2] - from[2]) > 1;
    }, start, { timeout: 60_000, polling: 100 });
    await touch('touchEnd');
    await page.waitForTimeout(500);
    const stopped = (await gameState(page)).player;
    await page.waitForTimeout(1000);
    const later = (await gameState(page)).player;
    assert.ok(moved(stopped) > 1, `the player moved ${moved(stopped)} units`);
    assert.ok(Math.hypot(later[0] - stopped[0], later[2] - stopped[2]) < 0.05, 'the player walks on without a finger');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// The native game beside the web build (./test builds both), for replaying what the page recorded.
const NATIVE_GAME = process.env.BRICKTOWN_NATIVE_GAME || join(dirname(dirname(SITE)), 'build', 'apps', 'bricktown', 'bricktown');

test('the page records the visit: its button downloads a file the native game plays back', { timeout: 240_000 }, async (t) => {
  const context = await browser.newContext({ ...PHONE, acceptDownloads: true });
  const folder = mkdtempSync(join(tmpdir(), 'bricktown-web-recording-'));
  try {
    const { page, errors } = await openGame(context, '?seed=5');
    await page.evaluate(() => Module.ccall('bricktown_keep_digests', null, [], []));
    await waitForMain(page);
    const cdp = await context.newCDPSession(page);
    const touch = (type, x, y) =>
      cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 3 }] });
    await touch('touchStart', 195, 600);
    for (let y = 590; y >= 540; y -= 10) await touch('touchMove', 195, y);
    await page.waitForTimeout(300);
    await touch('touchEnd');
    await page.waitForTimeout(300);

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-recording')]);
    assert.equal(download.suggestedFilename(), 'bricktown.recording');
    const downloaded = readFileSync(await download.path());
    assert.equal(downloaded.subarray(0, 20).toString(), 'bricktown-recording\n');

    // The recording and the state of the same frame, read in one go (no frame runs in between).
    const visit = await page.evaluate(() => {
      const at = Module.ccall('bricktown_recording', 'number', [], []);
      const size = Module.ccall('bricktown_recording_size', 'number', [], []);
      return {
        bytes: Array.from(Module.HEAPU8.subarray(at, at + size)),
        state: Module.ccall('bricktown_state_digest', 'string', [], []),
        frames: Module.ccall('bricktown_frame_digests', 'string', [], []),
      };
    });
    assert.match(visit.state, /^[0-9a-f]{16}$/);
    assert.deepEqual(errors, []);
    if (!existsSync(NATIVE_GAME)) {
      t.skip(`no native game at ${NATIVE_GAME} to replay the recording with`);
      return;
    }
    const file = join(folder, 'visit.recording');
    writeFileSync(file, Buffer.from(visit.bytes));
    const replay = spawnSync(NATIVE_GAME, ['--replay', file, '--digest-every', '1'], { encoding: 'utf8', timeout: 120_000 });
    // Same content, same version: the native game takes the page's recording and plays it to its end.
    assert.equal(replay.status, 0, replay.stderr);
    const native = new Map([...replay.stdout.matchAll(/^frame=(\d+) state=([0-9a-f]+)$/gm)].map((m) => [m[1], m[2]]));
    const web = visit.frames.trim().split('\n').map((l) => l.split(' '));
    assert.ok(web.length > 5 && native.size >= web.length, `${web.length} page frames, ${native.size} replayed`);
    // Whether the two builds compute the same play is a fact to report, not a promise: the
    // first frame where they part, if they do.
    const parted = web.find(([frame, hex]) => native.get(frame) !== hex);
    let where = '';
    if (parted) {
      // The components whose part differs at that frame: where the two builds' play parts.
      const pageParts = await page.evaluate((f) => Module.ccall('bricktown_frame_parts', 'string', ['number'], [f]), Number(parted[0]));
      const atFrame = spawnSync(NATIVE_GAME, ['--replay', file, '--frames', parted[0], '--digest-parts'], { encoding: 'utf8', timeout: 120_000 });
      const nativeParts = new Set([...atFrame.stdout.matchAll(/^part=(.*)$/gm)].map((m) => m[1]));
      where = pageParts.split('\n').filter((l) => l && !nativeParts.has(l)).slice(0, 12).join('\n');
    }
    t.diagnostic(parted ? `the page and the native replay part at frame ${parted[0]} of ${web.at(-1)[0]}, first in\n${where}`
                        : `the page and the native replay agree on all ${web.length} frames`);
    // Kept beside the site for a closer look: the page's digests by frame, the native ones after.
    writeFileSync(join(dirname(SITE), 'web-vs-native.txt'),
                  `${parted ? 'parted at frame ' + parted[0] + ', the page differs in\n' + where : 'agree'}\n` +
                  `--- page\n${visit.frames}--- native\n${replay.stdout}`);
    writeFileSync(join(dirname(SITE), 'web-visit.recording'), Buffer.from(visit.bytes));
  } finally {
    await context.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('hiding the page saves the progress to the browser storage; a reload brings it back', { timeout: 300_000 }, async () => {
  const context = await browser.newContext(PHONE);
  const readSave = (page) => page.evaluate(() => {
    try {
      return JSON.parse(Module.FS.readFile('/save/savegame.json', { encoding: 'utf8' })).SaveData100;
    } catch {
      return null;
    }
  });
  try {
    // The save an earlier visit left: written through the module's own file system on a page
    // whose game does not start (a refused address), so no game of that page writes over it.
    const seeding = await openPage(context, '?seed=bad');
    await seeding.page.waitForFunction(() => typeof Module.FS !== 'undefined' && typeof IDBFS !== 'undefined');
    await seeding.page.evaluate(() => new Promise((done, fail) => {
      Module.FS.mkdirTree('/save');
      Module.FS.mount(IDBFS, {}, '/save');
      Module.FS.writeFile('/save/savegame.json', JSON.stringify({ SaveData100: { level: 3, coins: 42 } }));
      Module.FS.syncfs(false, (e) => (e ? fail(e) : done()));
    }));
    await seeding.page.close();

    // The game starts from it.
    const { page, errors, log } = await openGame(context, '?seed=3');
    await waitForMain(page);
    assert.deepEqual([(await gameState(page)).level, (await gameState(page)).coins], [3, 42]);

    // The storage is emptied behind the game's back; hiding the page must write it again.
    await page.evaluate(() => new Promise((done, fail) => {
      Module.FS.unlink('/save/savegame.json');
      Module.FS.syncfs(false, (e) => (e ? fail(e) : done()));
    }));
    const savedBefore = log.filter((l) => l.includes('progress saved')).length;
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction(() => true);
    for (let i = 0; i < 100 && log.filter((l) => l.includes('progress saved')).length === savedBefore; ++i)
      await page.waitForTimeout(100);
    // What the browser storage holds now, read back into the file system.
    await page.evaluate(() => new Promise((done, fail) => {
      Module.FS.unlink('/save/savegame.json');
      Module.FS.syncfs(true, (e) => (e ? fail(e) : done()));
    }));
    assert.deepEqual(await readSave(page), { level: 3, coins: 42 });

    // Shown again, the game goes on.
    const frames = (await gameState(page)).frames;
    await page.evaluate(() => {
      delete document.visibilityState;
      delete document.hidden;
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction((f) => JSON.parse(Module.ccall('bricktown_state', 'string', [], [])).frames > f + 5, frames);

    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: LOAD_TIMEOUT });
    await waitForMain(page);
    const back = await gameState(page);
    assert.deepEqual([back.level, back.coins], [3, 42]);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a page that cannot run the game says why instead of staying blank', { timeout: 120_000 }, async () => {
  const cases = [
    {
      what: 'a browser without WebGL2',
      setUp: (context) => context.addInitScript(() => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
        };
      }),
      message: /WebGL2/,
    },
    { what: 'an address that sets the save folder', query: '?data-dir=/tmp', message: /data-dir/ },
    { what: 'an address with a bad seed', query: '?seed=-1', message: /^The page address's setting "seed" takes a whole number/ },
    { what: 'an address that sets the seed twice', query: '?seed=1&seed=2', message: /sets "seed" more than once/ },
    {
      what: 'an address naming a scene the game does not have',
      query: '?scene=Nowhere',
      message: /^The page address's setting "scene" names a scene the game does not have, "Nowhere"; it has .*Main.*\.$/,
    },
    {
      what: 'a running game whose graphics the browser takes away',
      act: async (page) => {
        await page.waitForFunction(() => document.body.dataset.state === 'running', null, { timeout: LOAD_TIMEOUT });
        await page.evaluate(() => Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context').loseContext());
      },
      message: /Reload the page/,
    },
  ];
  for (const c of cases) {
    const context = await browser.newContext(PHONE);
    try {
      if (c.setUp) await c.setUp(context);
      const { page } = await openPage(context, c.query || '');
      if (c.act) await c.act(page);
      assert.equal(await page.evaluate(() => document.body.dataset.state), 'error', c.what);
      assert.ok(await page.locator('#message').isVisible(), c.what);
      assert.match(await page.locator('#message-text').textContent(), c.message, c.what);
    } finally {
      await context.close();
    }
  }
});

// A phone on a 10 Mbit/s link with 40 ms to the server: the page says how many of the game's
// bytes it has, and the time to the first drawn frame is reported (a figure, not a limit).
test('on a slow link the page counts the bytes as they come; the first frame time is reported', { timeout: 240_000 }, async (t) => {
  const context = await browser.newContext(PHONE);
  try {
    await context.addInitScript(() => {
      window.statusLines = [];
      document.addEventListener('DOMContentLoaded', () => {
        const line = document.getElementById('status');
        new MutationObserver(() => window.statusLines.push(line.textContent))
          .observe(line, { childList: true, characterData: true, subtree: true });
      });
    });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8,
    });
    let transferred = 0;
    cdp.on('Network.loadingFinished', (e) => { transferred += e.encodedDataLength; });
    await page.goto(base + '?seed=3');
    await page.waitForFunction(() => window.bricktownFirstFrame !== undefined || document.body.dataset.state === 'error',
                               null, { timeout: LOAD_TIMEOUT, polling: 50 });
    const { firstFrame, lines, state } = await page.evaluate(() => ({
      firstFrame: window.bricktownFirstFrame, lines: window.statusLines, state: document.body.dataset.state,
    }));
    assert.equal(state, 'running');

    const sizes = JSON.parse(readFileSync(join(SITE, 'files.json'), 'utf8'));
    const total = ((sizes['bricktown.wasm'] + sizes['bricktown.data']) / 1e6).toFixed(1);
    const counted = lines.map((l) => /^Loading… (\d+)% \(([\d.]+) of ([\d.]+) MB\)$/.exec(l)).filter(Boolean);
    assert.ok(counted.length >= 3, `the loading line did not count bytes: ${JSON.stringify(lines.slice(0, 5))}`);
    assert.ok(counted.every((m) => m[3] === total), `the loading line's total is not ${total} MB`);
    const percents = counted.map((m) => Number(m[1]));
    assert.ok(percents.every((p, i) => i === 0 || p >= percents[i - 1]), `the percentage went back: ${percents}`);
    assert.equal(percents.at(-1), 100);
    const files = Object.values(sizes).reduce((a, b) => a + b, 0);
    t.diagnostic(`first frame on a 10 Mbit/s, 40 ms link: ${(firstFrame / 1000).toFixed(2)} s; ` +
                 `${(transferred / 1e6).toFixed(2)} MB over the link for ${(files / 1e6).toFixed(2)} MB of files`);
  } finally {
    await context.close();
  }
});

// A scene of the test site only: a floor with a wall across the middle, the kit's employee
// manager, and a tap on the screen that hires an employee who shuttles between (0, 0, -5) and
// (0, 0, 5), round the wall, on the navigation mesh. The page's game gets it in its content
// before it starts.
const NAVIGATION_SCENE = readFileSync(new URL('./fixtures/NavigationFixture.scene.json', import.meta.url), 'utf8');
async function withNavigationScene(context) {
  await context.addInitScript((scene) => {
    let module;
    const addScene = () => {
      module.FS.mkdirTree('/content/scenes');
      module.FS.writeFile('/content/scenes/NavigationFixture.scene.json', scene);
    };
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (m) => {
        if (m === module) return;
        module = m;
        m.preRun = [].concat(m.preRun || [], addScene);
      },
    });
  }, NAVIGATION_SCENE);
}

const navigationState = (page) =>
  page.evaluate(() => JSON.parse(Module.ccall('bricktown_navigation_state', 'string', [], [])));

async function tap(context, page, x, y) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 3 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('a hired employee walks round a wall on the navigation mesh and shuttles between its two stops', { timeout: 240_000 }, async (t) => {
  const context = await browser.newContext(PHONE);
  try {
    await withNavigationScene(context);
    const { page, errors } = await openGame(context, '?scene=NavigationFixture');
    await page.waitForFunction(() => {
      const s = JSON.parse(Module.ccall('bricktown_state', 'string', [], []));
      return s && s.scene === 'NavigationFixture' && s.frames > 10;
    }, null, { timeout: LOAD_TIMEOUT, polling: 100 });
    const built = await navigationState(page);
    assert.equal(built.available, true, 'the page has no navigation');
    assert.equal(built.built, true, 'the navigation mesh was not built');
    assert.ok(built.polygons > 0);
    assert.equal(built.agents.filter((a) => a.onMesh).length, 0, 'an employee walks before any hire');

    await tap(context, page, 195, 420);
    // The employee's walk, sampled as the page plays: out to (0, 0, 5) and back to (0, 0, -5).
    const samples = [];
    // Once the first one is at the far stop a second tap hires another, who walks out as the
    // first walks back: two employees in one crowd, which keeps them apart.
    const second = [];
    let closest = Infinity;
    const reached = { wall: false, far: false, back: false };
    const deadline = Date.now() + 90_000;  // a page on a busy machine plays slowly
    while (Date.now() < deadline && !(reached.back && second.length > 20)) {
      const s = await navigationState(page);
      const [employee, other] = s.agents.filter((a) => a.onMesh);
      if (employee) {
        samples.push(employee);
        const [x, , z] = employee.position;
        if (Math.abs(z) < 0.5 && !reached.far && !reached.wall) {
          // Passing the wall's end: the picture shows it (build-web/web-navigation.png).
          reached.wall = true;
          await page.screenshot({ path: SCREENSHOT.replace('main-portrait', 'navigation'), scale: 'css' });
        }
        if (!reached.far && Math.hypot(x, z - 5) < 0.5) {
          reached.far = true;
          await tap(context, page, 195, 420);
        }
        if (reached.far && Math.hypot(x, z + 5) < 0.5) reached.back = true;
      }
      if (other) {
        second.push(other);
        closest = Math.min(closest, Math.hypot(employee.position[0] - other.position[0], employee.position[2] - other.position[2]));
      }
      await page.waitForTimeout(50);
    }
    assert.ok(samples.length > 0, 'the tap hired no employee');
    assert.ok(reached.far, `the employee never reached (0, 0, 5); last at ${samples.at(-1).position}`);
    assert.ok(reached.back, `the employee never came back to (0, 0, -5); last at ${samples.at(-1).position}`);
    // Round the wall (x -2..2, z -0.5..0.5), never through it: where it crossed the wall's line
    // it was past one of the wall's ends.
    const inWall = samples.filter((a) => Math.abs(a.position[0]) < 2 && Math.abs(a.position[2]) < 0.5);
    assert.deepEqual(inWall.map((a) => a.position), [], 'the employee walked through the wall');
    const crossing = samples.filter((a) => Math.abs(a.position[2]) < 1);
    assert.ok(crossing.length > 0 && crossing.every((a) => Math.abs(a.position[0]) > 2),
              `the employee crossed the wall's line at x = ${crossing.map((a) => a.position[0].toFixed(2))}`);
    assert.ok(second.length > 20, 'the second tap hired no employee');
    assert.ok(second.at(-1).position[2] > -3, `the second employee stayed at ${second.at(-1).position}`);
    assert.ok(closest > 0.7, `the two employees came within ${closest.toFixed(2)} of each other`);
    const sides = [samples, second].map((walk) => walk.filter((a) => Math.abs(a.position[2]) < 1).map((a) => Math.sign(a.position[0])));
    t.diagnostic(`the two employees came within ${closest.toFixed(2)} of each other; they passed the wall on sides ` +
                 `${[...new Set(sides[0])]} and ${[...new Set(sides[1])]}`);
    // A path still being planned never reads as arrived.
    for (const a of samples.filter((s) => s.pending)) assert.ok(a.remaining >= 0.1, `pending at ${a.remaining}`);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('without its navigation package the page still runs the game, which says once that it has no navigation', { timeout: 240_000 }, async () => {
  const cases = [
    { what: 'a refused package', answer: (route) => route.abort() },
    { what: 'a package that never comes', answer: () => {} },
  ];
  for (const c of cases) {
    const context = await browser.newContext(PHONE);
    try {
      await context.route(/recast-navigation/, c.answer);
      await withNavigationScene(context);
      const { page, log } = await openGame(context, '?scene=NavigationFixture');
      await page.waitForFunction(() => JSON.parse(Module.ccall('bricktown_state', 'string', [], [])).frames > 30,
                                 null, { timeout: LOAD_TIMEOUT, polling: 100 });
      const s = await navigationState(page);
      assert.deepEqual([s.available, s.built], [false, false], c.what);
      assert.equal(log.filter((l) => l.includes('no navigation in this build')).length, 1, `${c.what}: ${log.join('\n')}`);
    } finally {
      await context.close();
    }
  }
});
