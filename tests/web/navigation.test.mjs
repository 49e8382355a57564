// The page's navigation (engine/navigation/web/navigation.mjs over the Recast/Detour package)
// in node, on small fixtures: the built site's copy with the package beside it.
//   node --test tests/web/navigation.test.mjs; the site must be built (scripts/build-web.sh)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { DEFAULT_ROOT } from './serve.mjs';

const SITE = resolve(process.env.BRICKTOWN_WEB_SITE || DEFAULT_ROOT);
const PACKAGE = join(SITE, 'recast-navigation.wasm.wasm');

async function loadNavigation() {
  if (!existsSync(PACKAGE)) throw new Error(`no navigation package in ${SITE}: run scripts/build-web.sh first`);
  const { load } = await import(pathToFileURL(join(SITE, 'navigation.mjs')).href);
  return load({ wasmBinary: readFileSync(PACKAGE) });
}
const navigation = loadNavigation();

const AGENT = { agentRadius: 0.5, agentHeight: 2, agentMaxClimb: 0.4, maxAgents: 16 };

// Builds a mesh of boxes ({center, size}) with the game's default voxel settings, worked out as
// navigation_web.cpp does.
async function build(boxes, agent = AGENT) {
  const vertices = [], triangles = [];
  const min = [Infinity, Infinity, Infinity], max = [-Infinity, -Infinity, -Infinity];
  const FACES = [[0, 2, 6, 4], [1, 3, 7, 5], [0, 1, 5, 4], [2, 3, 7, 6], [0, 1, 3, 2], [4, 5, 7, 6]];
  for (const { center, size } of boxes) {
    const corners = [];
    for (let i = 0; i < 8; ++i)
      corners.push([0, 1, 2].map((k) => center[k] + ((i >> k) & 1 ? 0.5 : -0.5) * size[k]));
    for (const f of FACES)
      for (const [a, b, c] of [[f[0], f[1], f[2]], [f[0], f[2], f[3]]]) {
        // Wound to face out of the box, as the game's geometry is.
        const [p, q, r] = [corners[a], corners[b], corners[c]];
        const u = q.map((x, k) => x - p[k]), v = r.map((x, k) => x - p[k]);
        const n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]];
        const out = [0, 1, 2].map((k) => (p[k] + q[k] + r[k]) / 3 - center[k]);
        const tri = n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0 ? [p, r, q] : [p, q, r];
        for (const point of tri) {
          triangles.push(vertices.length / 3);
          vertices.push(...point);
          for (let k = 0; k < 3; ++k) {
            min[k] = Math.min(min[k], point[k]);
            max[k] = Math.max(max[k], point[k]);
          }
        }
      }
  }
  const cs = 0.25, ch = 0.1;
  const bmax = [max[0], max[1] + agent.agentHeight, max[2]];
  const grid = {
    cs, ch, bmin: min, bmax, width: Math.floor((bmax[0] - min[0]) / cs + 0.5), height: Math.floor((bmax[2] - min[2]) / cs + 0.5),
    walkableSlopeAngle: 45, walkableHeight: Math.ceil(agent.agentHeight / ch), walkableClimb: Math.floor(agent.agentMaxClimb / ch),
    walkableRadius: Math.ceil(agent.agentRadius / cs), maxEdgeLen: Math.floor(12 / cs), maxSimplificationError: 1.3,
    minRegionArea: 64, mergeRegionArea: 400, maxVertsPerPoly: 6, detailSampleDist: 6 * cs, detailSampleMaxError: ch,
  };
  return (await navigation).build(new Float32Array(vertices), new Int32Array(triangles), grid, agent);
}

const FLOOR = { center: [0, -0.5, 0], size: [16, 1, 10] };
const WALL = { center: [0, 0.75, 0], size: [1, 1.5, 6] };

// Whether the segment a-b passes through the rectangle |x| < hx, |z| < hz (sampled finely).
function crosses(a, b, hx, hz) {
  for (let t = 0; t <= 1; t += 0.01) {
    const x = a[0] + (b[0] - a[0]) * t, z = a[2] + (b[2] - a[2]) * t;
    if (Math.abs(x) < hx && Math.abs(z) < hz) return true;
  }
  return false;
}

test('a path goes round a wall, and a goal past the mesh ends at the nearest reachable point', async () => {
  const { mesh, error } = await build([FLOOR, WALL, { center: [20, -0.5, 0], size: [6, 1, 6] }]);
  assert.equal(error, undefined);
  try {
    const path = mesh.findPath([-5, 0, 0], [5, 0, 0]);
    assert.equal(path.complete, true);
    const corners = path.corners;
    assert.ok(Math.hypot(corners[0][0] + 5, corners[0][2]) < 0.01 && Math.hypot(corners.at(-1)[0] - 5, corners.at(-1)[2]) < 0.01);
    for (let i = 1; i < corners.length; ++i)
      assert.ok(!crosses(corners[i - 1], corners[i], 0.5, 3), `the leg ${corners[i - 1]} → ${corners[i]} cuts the wall`);

    // The island at x = 20 has mesh but no way to it: the path stops at the floor's near edge.
    const partial = mesh.findPath([-5, 0, 0], [20, 0, 0]);
    assert.equal(partial.complete, false);
    const end = partial.corners.at(-1);
    assert.ok(end[0] > 6.5 && end[0] < 7.5 && Math.abs(end[2]) < 1, `the partial path ends at ${end}`);
    assert.equal(mesh.nearest([20, 5, 0], 1000) !== null, true);
    assert.equal(mesh.nearest([100, 0, 0], 10), null, 'a point far off the mesh has a nearest point');

    // The edges drawn for the mesh lie on the floors' tops, clear of the wall.
    const edges = mesh.edges();
    assert.ok(edges.length > 0 && edges.length % 6 === 0);
    for (let i = 0; i < edges.length; i += 6) {
      const a = edges.slice(i, i + 3), b = edges.slice(i + 3, i + 6);
      assert.ok(Math.abs(a[1]) < 0.3 && Math.abs(b[1]) < 0.3, `an edge off the floor: ${a} → ${b}`);
      assert.ok(!crosses(a, b, 0.5, 3), `an edge inside the wall: ${a} → ${b}`);
    }
  } finally {
    mesh.destroy();
  }
});

test('a crowd agent walks to its target round the wall; two crossing agents keep apart', async () => {
  const { mesh } = await build([FLOOR, WALL]);
  try {
    const state = new Float32Array(7);
    const one = mesh.addAgent([-5, 0, 0], 3.5, 8);
    assert.ok(one.index >= 0);
    assert.equal(mesh.requestTarget(one.index, [5, 0, 0]), true);
    let crossedAt = null;
    for (let frame = 0; frame < 600; ++frame) {
      mesh.update(1 / 60);
      mesh.agentState(one.index, state);
      if (Math.abs(state[0]) < 0.5) crossedAt = state[2];
    }
    assert.ok(Math.hypot(state[0] - 5, state[2]) < 0.2, `the agent ended at ${Array.from(state.slice(0, 3))}`);
    assert.equal(state[6], 2, 'the target is no longer valid');
    assert.ok(mesh.remaining(one.index) < 0.1);
    assert.ok(Math.abs(crossedAt) > 3, `the agent passed the wall at z = ${crossedAt}`);
  } finally {
    mesh.destroy();
  }
  // Head on across an open floor.
  const { mesh: open } = await build([FLOOR]);
  try {
    const a = open.addAgent([-4, 0, 0], 3, 8).index, b = open.addAgent([4, 0, 0], 3, 8).index;
    open.requestTarget(a, [4, 0, 0]);
    open.requestTarget(b, [-4, 0, 0]);
    let closest = Infinity;
    const here = new Float32Array(7), other = new Float32Array(7);
    for (let frame = 0; frame < 300; ++frame) {
      open.update(1 / 60);
      open.agentState(a, here);
      open.agentState(b, other);
      closest = Math.min(closest, Math.hypot(here[0] - other[0], here[2] - other[2]));
    }
    assert.ok(closest > 0.8, `the agents came within ${closest} of each other`);
    assert.ok(here[0] > 3 && other[0] < -3, `the agents did not get past each other: ${here[0]}, ${other[0]}`);
  } finally {
    open.destroy();
  }
});

test('a build with nothing walkable fails and says why', async () => {
  const built = await build([{ center: [0, 0, 0], size: [0.6, 0.6, 0.6] }]);
  assert.equal(built.mesh, undefined);
  assert.match(built.error, /^nothing is walkable: no surface flat enough with 2\.000000 units of room above/);
});
