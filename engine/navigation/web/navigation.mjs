// The web page's navigation: Recast (mesh building) and Detour (queries, the crowd) compiled to
// WebAssembly, from the npm registry's @recast-navigation/wasm. The page loads this module
// before the game starts and hands what load() gives to the game's module as
// Module.navigation; the game's navigation backend (navigation_web.cpp, over library.js) calls
// it. The steps mirror the native backend (navigation_recast.cpp): the same voxel settings, the
// same filter, the same crowd parameters, so a scene walks alike in the page and natively.
//
// It has no part of the game's state: meshes are objects the game's module keeps by number.

const WALKABLE = 1;  // the polygon flag of walkable polygons, the only one the queries include
const MAX_PATH_POLYS = 512;
const MAX_CORNERS = 256;
const MAX_AROUND = 256;
const EDGE_CLEARANCE = 0.3;
// Detour's crowd update flags: anticipate turns, avoid obstacles, keep apart, and both path
// optimisations.
const CROWD_FLAGS = 1 | 2 | 4 | 8 | 16;
const STRAIGHTPATH_END = 2;

// Loads the WebAssembly package beside this file; resolves to the navigation the game calls.
// `options` go to the package's module (tests pass wasmBinary to skip the fetch).
export async function load(options = {}) {
  const { default: Recast } = await import('./recast-navigation.wasm.js');
  return createNavigation(await Recast(options));
}

const dist2D = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);
const dist = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
const vec = (v) => [v.get_x(), v.get_y(), v.get_z()];

// The distance from p to the segment a-b, across the ground.
function distanceToSegment2D(p, a, b) {
  const dx = b[0] - a[0], dz = b[2] - a[2];
  const length2 = dx * dx + dz * dz;
  let t = length2 > 0 ? ((p[0] - a[0]) * dx + (p[2] - a[2]) * dz) / length2 : 0;
  t = Math.max(0, Math.min(1, t));
  return Math.hypot(p[0] - (a[0] + t * dx), p[2] - (a[2] + t * dz));
}

// The navigation over a loaded package module `R`.
export function createNavigation(R) {
  const recast = new R.Recast();
  const detour = new R.Detour();
  const builder = new R.DetourNavMeshBuilder();
  const failed = (status) => detour.statusFailed(status);

  function floatArray(values) {
    const a = new R.FloatArray();
    a.copy(Array.from(values), values.length);
    return a;
  }
  function intArray(values) {
    const a = new R.IntArray();
    a.copy(Array.from(values), values.length);
    return a;
  }

  class Mesh {
    constructor(navMesh, query, crowd, filter, parameters, polygons) {
      this.navMesh = navMesh;
      this.query = query;
      this.crowd = crowd;
      this.filter = filter;
      this.parameters = parameters;
      this.polygons = polygons;
      this.ref = new R.UnsignedIntRef();
      this.over = new R.BoolRef();
      this.point = new R.Vec3();
      this.path = new R.UnsignedIntArray();
      this.path.resize(MAX_PATH_POLYS);
      this.straight = new R.FloatArray();
      this.straight.resize(MAX_CORNERS * 3);
      this.straightFlags = new R.UnsignedCharArray();
      this.straightFlags.resize(MAX_CORNERS);
      this.straightRefs = new R.UnsignedIntArray();
      this.straightRefs.resize(MAX_CORNERS);
      this.count = new R.IntRef();
      this.around = new R.UnsignedIntArray();
      this.around.resize(MAX_AROUND);
    }

    destroy() {
      detour.freeCrowd(this.crowd);
      this.query.destroy();
      this.navMesh.destroy();
      for (const o of [this.filter, this.ref, this.over, this.point, this.count]) R.destroy(o);
      for (const a of [this.path, this.straight, this.straightFlags, this.straightRefs, this.around]) R.destroy(a);
    }

    // The mesh point nearest to `position` within `maxDistance` across the ground, searched in
    // growing boxes: {ref, point} or null.
    nearest(position, maxDistance) {
      let horizontal = Math.max(this.parameters.agentRadius * 2, 0.5);
      let vertical = Math.max(this.parameters.agentHeight, 1);
      for (;;) {
        this.ref.set_value(0);
        const status = this.query.findNearestPoly(position, [horizontal, vertical, horizontal], this.filter, this.ref,
                                                  this.point, this.over);
        const ref = this.ref.get_value() >>> 0;
        if (!failed(status) && ref) return { ref, point: vec(this.point) };
        if (horizontal >= maxDistance) return null;
        horizontal = Math.min(horizontal * 4, maxDistance);
        vertical *= 4;
      }
    }

    // The polygons from one point to another: an array of refs (empty when none).
    polygonPath(startRef, start, endRef, end) {
      this.count.set_value(0);
      const status = this.query.findPath(startRef, endRef, start, end, this.filter, this.path, MAX_PATH_POLYS);
      if (failed(status)) return [];
      const refs = [];
      // The package's findPath reports the count through the array's size.
      const n = Math.min(this.path.get_size(), MAX_PATH_POLYS);
      for (let i = 0; i < n; ++i) refs.push(this.path.get(i) >>> 0);
      this.path.resize(MAX_PATH_POLYS);
      return refs;
    }

    // The straight-line corners from `start` along `refs` to `end`: [[x, y, z], …] and their flags.
    corners(start, end, refs) {
      if (refs.length === 0) return { points: [], flags: [] };
      const path = new R.UnsignedIntArray();
      path.copy(refs, refs.length);
      const status = this.query.findStraightPath(start, end, path, this.straight, this.straightFlags,
                                                 this.straightRefs, this.count, MAX_CORNERS, 0);
      R.destroy(path);
      if (failed(status)) return { points: [], flags: [] };
      const points = [], flags = [];
      for (let i = 0; i < this.count.get_value(); ++i) {
        points.push([this.straight.get(i * 3), this.straight.get(i * 3 + 1), this.straight.get(i * 3 + 2)]);
        flags.push(this.straightFlags.get(i));
      }
      return { points, flags };
    }

    closestOnPolygon(ref, target) {
      if (failed(this.query.closestPointOnPoly(ref, target, this.point, this.over))) return null;
      return vec(this.point);
    }

    // Where an agent at (startRef, start) really goes when sent to `goal`: the goal's nearest
    // mesh point when the agent can get there, else the reachable point nearest to the goal; a
    // point at the mesh's edge is moved inwards a little, since the crowd keeps agents off the
    // edges and they would never quite get there. {ref, point, complete} or null.
    reachable(startRef, start, goal) {
      const near = this.nearest(goal, 1000);
      if (!near) return null;
      let { ref, point } = near;
      const refs = this.polygonPath(startRef, start, ref, point);
      if (refs.length === 0) return null;
      const complete = refs[refs.length - 1] === ref;
      if (!complete) {
        // The search ends at the polygon it judged nearest; the polygons around that one, all
        // reachable through it, may hold a nearer point.
        ref = refs[refs.length - 1];
        point = this.closestOnPolygon(ref, goal) || point;
        let best = dist2D(point, goal);
        const radius = 2 * best + this.parameters.agentRadius;
        const parents = new R.UnsignedIntArray(), costs = new R.FloatArray();
        parents.resize(MAX_AROUND);
        costs.resize(MAX_AROUND);
        this.count.set_value(0);
        this.query.findPolysAroundCircle(ref, point, radius, this.filter, this.around, parents, costs, this.count,
                                         MAX_AROUND);
        for (let i = 0; i < this.count.get_value(); ++i) {
          const candidate = this.around.get(i) >>> 0;
          const p = this.closestOnPolygon(candidate, goal);
          if (!p) continue;
          const d = dist2D(p, goal);
          if (d < best - 1e-6) {
            best = d;
            ref = candidate;
            point = p;
          }
        }
        R.destroy(parents);
        R.destroy(costs);
      }
      return { ref, point: this.awayFromEdges(ref, point), complete };
    }

    // `point` of polygon `ref` moved towards the polygon's middle until it keeps EDGE_CLEARANCE
    // from the polygon's outer edges (those with no neighbour), as far as the polygon allows.
    awayFromEdges(ref, point) {
      const found = this.navMesh.getTileAndPolyByRef(ref);
      if (failed(found.get_status())) return point;
      const tile = found.get_tile(), poly = found.get_poly();
      const n = poly.get_vertCount();
      const corners = [];
      for (let i = 0; i < n; ++i) {
        const v = poly.get_verts(i) * 3;
        corners.push([tile.get_verts(v), tile.get_verts(v + 1), tile.get_verts(v + 2)]);
      }
      let wall = Infinity;
      for (let i = 0; i < n; ++i)
        if (poly.get_neis(i) === 0) wall = Math.min(wall, distanceToSegment2D(point, corners[i], corners[(i + 1) % n]));
      if (!(wall < EDGE_CLEARANCE)) return point;
      const middle = [0, 0, 0];
      for (const c of corners) for (let k = 0; k < 3; ++k) middle[k] += c[k] / n;
      const toMiddle = dist2D(point, middle);
      if (toMiddle <= 1e-4) return point;
      const t = Math.min(1, (EDGE_CLEARANCE - wall) / toMiddle);
      const inward = point.map((x, k) => x + (middle[k] - x) * t);
      return this.closestOnPolygon(ref, inward) || point;
    }

    // The corners of the shortest path from `from` to `to`, both ends on the mesh:
    // {corners, complete} or null when either end has no mesh near it.
    findPath(from, to) {
      const start = this.nearest(from, 1000);
      if (!start) return null;
      const end = this.reachable(start.ref, start.point, to);
      if (!end) return null;
      const refs = this.polygonPath(start.ref, start.point, end.ref, end.point);
      const { points } = this.corners(start.point, end.point, refs);
      return points.length ? { corners: points, complete: end.complete } : null;
    }

    // Adds an agent at the mesh point nearest to `position`: {index, position}; index -1 when
    // the mesh has no point near it, -2 when the crowd is full.
    addAgent(position, speed, acceleration) {
      const near = this.nearest(position, 1000);
      if (!near) return { index: -1 };
      const p = this.parameters;
      const params = new R.dtCrowdAgentParams();
      params.set_radius(p.agentRadius);
      params.set_height(p.agentHeight);
      params.set_collisionQueryRange(p.agentRadius * 8);
      params.set_pathOptimizationRange(p.agentRadius * 15);
      params.set_updateFlags(CROWD_FLAGS);
      params.set_separationWeight(2);
      params.set_obstacleAvoidanceType(0);
      params.set_queryFilterType(0);
      params.set_maxSpeed(speed);
      params.set_maxAcceleration(acceleration);
      const index = this.crowd.addAgent(near.point, params);
      R.destroy(params);
      return index < 0 ? { index: -2 } : { index, position: near.point };
    }

    removeAgent(index) {
      this.crowd.removeAgent(index);
    }

    setAgentSpeed(index, speed, acceleration) {
      const params = this.crowd.getAgent(index).get_params();
      if (params.get_maxSpeed() === speed && params.get_maxAcceleration() === acceleration) return;
      params.set_maxSpeed(speed);
      params.set_maxAcceleration(acceleration);
      this.crowd.updateAgentParameters(index, params);
    }

    // Sends an agent to the reachable point nearest to `destination`; false when the mesh has
    // none near it (the agent's target is reset then).
    requestTarget(index, destination) {
      const agent = this.crowd.getAgent(index);
      const position = [agent.get_npos(0), agent.get_npos(1), agent.get_npos(2)];
      const start = this.nearest(position, 1000);
      const end = start && this.reachable(start.ref, start.point, destination);
      if (!end) {
        this.crowd.resetMoveTarget(index);
        return false;
      }
      return this.crowd.requestMoveTarget(index, end.ref, end.point);
    }

    resetTarget(index) {
      this.crowd.resetMoveTarget(index);
    }

    update(seconds) {
      this.crowd.update(seconds, null);
    }

    // An agent's feet, velocity and target state (Detour's DT_CROWDAGENT_TARGET_*), into `out`.
    agentState(index, out) {
      const a = this.crowd.getAgent(index);
      for (let k = 0; k < 3; ++k) {
        out[k] = a.get_npos(k);
        out[3 + k] = a.get_vel(k);
      }
      out[6] = a.get_targetState();
    }

    // The distance left along an agent's path to its target (a valid target only): along the
    // crowd's own next corners when they reach the end, else along a path planned from where
    // the agent stands.
    remaining(index) {
      const a = this.crowd.getAgent(index);
      const here = [a.get_npos(0), a.get_npos(1), a.get_npos(2)];
      const target = [a.get_targetPos(0), a.get_targetPos(1), a.get_targetPos(2)];
      const n = a.get_ncorners();
      if (n === 0) return dist(here, target);
      if (a.get_cornerFlags(n - 1) & STRAIGHTPATH_END) {
        let length = 0, from = here;
        for (let i = 0; i < n; ++i) {
          const c = [a.get_cornerVerts(i * 3), a.get_cornerVerts(i * 3 + 1), a.get_cornerVerts(i * 3 + 2)];
          length += dist(from, c);
          from = c;
        }
        return length;
      }
      const start = this.nearest(here, 1000);
      const refs = start ? this.polygonPath(start.ref, start.point, a.get_targetRef() >>> 0, target) : [];
      const { points } = this.corners(start ? start.point : here, target, refs);
      if (points.length === 0) return dist(here, target);
      let length = dist(here, points[0]);
      for (let i = 1; i < points.length; ++i) length += dist(points[i - 1], points[i]);
      return length;
    }

    // The crowd's next corners of an agent (up to four), for drawing its path.
    agentCorners(index) {
      const a = this.crowd.getAgent(index);
      const points = [[a.get_npos(0), a.get_npos(1), a.get_npos(2)]];
      for (let i = 0; i < a.get_ncorners(); ++i)
        points.push([a.get_cornerVerts(i * 3), a.get_cornerVerts(i * 3 + 1), a.get_cornerVerts(i * 3 + 2)]);
      return points;
    }

    // Every polygon edge of the mesh as pairs of points: [x0, y0, z0, x1, y1, z1, …].
    edges() {
      const out = [];
      const mesh = this.navMesh;
      for (let i = 0; i < mesh.getMaxTiles(); ++i) {
        const tile = mesh.getTile(i);
        const header = tile && tile.get_header();
        if (!header || R.getPointer(header) === 0) continue;
        for (let j = 0; j < header.get_polyCount(); ++j) {
          const poly = tile.get_polys(j);
          const n = poly.get_vertCount();
          for (let k = 0; k < n; ++k) {
            const a = poly.get_verts(k) * 3, b = poly.get_verts((k + 1) % n) * 3;
            out.push(tile.get_verts(a), tile.get_verts(a + 1), tile.get_verts(a + 2),
                     tile.get_verts(b), tile.get_verts(b + 1), tile.get_verts(b + 2));
          }
        }
      }
      return out;
    }
  }

  // Builds a mesh from triangles (`vertices`: x, y, z each; `triangles`: three indices each)
  // with the voxel grid `grid` (Recast's configuration, worked out by the game) and the agents'
  // `parameters`: {mesh} or {error} naming what went wrong.
  function build(vertices, triangles, grid, parameters) {
    const ctx = new R.rcContext();
    const made = [];
    const free = () => {
      for (const [release, object] of made.reverse()) release(object);
      R.destroy(ctx);
    };
    const fail = (error) => {
      free();
      return { error };
    };
    const nverts = vertices.length / 3, ntris = triangles.length / 3;
    const verts = floatArray(vertices), tris = intArray(triangles);
    const areas = new R.UnsignedCharArray();
    areas.copy(new Array(ntris).fill(0), ntris);
    for (const a of [verts, tris, areas]) made.push([(x) => R.destroy(x), a]);

    const solid = recast.allocHeightfield();
    made.push([(x) => recast.freeHeightfield(x), solid]);
    if (!recast.createHeightfield(ctx, solid, grid.width, grid.height, grid.bmin, grid.bmax, grid.cs, grid.ch))
      return fail('out of memory for the voxel grid');
    recast.markWalkableTriangles(ctx, grid.walkableSlopeAngle, verts, nverts, tris, ntris, areas);
    if (!recast.rasterizeTriangles(ctx, verts, nverts, tris, areas, ntris, solid, grid.walkableClimb))
      return fail('the colliders could not be voxelised');
    recast.filterLowHangingWalkableObstacles(ctx, grid.walkableClimb, solid);
    recast.filterLedgeSpans(ctx, grid.walkableHeight, grid.walkableClimb, solid);
    recast.filterWalkableLowHeightSpans(ctx, grid.walkableHeight, solid);

    const compact = recast.allocCompactHeightfield();
    made.push([(x) => recast.freeCompactHeightfield(x), compact]);
    if (!recast.buildCompactHeightfield(ctx, grid.walkableHeight, grid.walkableClimb, solid, compact))
      return fail('out of memory for the walkable voxels');
    if (!recast.erodeWalkableArea(ctx, grid.walkableRadius, compact) || !recast.buildDistanceField(ctx, compact) ||
        !recast.buildRegions(ctx, compact, 0, grid.minRegionArea, grid.mergeRegionArea))
      return fail('the walkable area could not be split into regions');
    const contours = recast.allocContourSet();
    made.push([(x) => recast.freeContourSet(x), contours]);
    if (!recast.buildContours(ctx, compact, grid.maxSimplificationError, grid.maxEdgeLen, contours,
                              R.RC_CONTOUR_TESS_WALL_EDGES))
      return fail('the walkable area\'s outlines could not be traced');
    const polys = recast.allocPolyMesh();
    made.push([(x) => recast.freePolyMesh(x), polys]);
    if (!recast.buildPolyMesh(ctx, contours, grid.maxVertsPerPoly, polys))
      return fail('the walkable area could not be cut into polygons');
    const detail = recast.allocPolyMeshDetail();
    made.push([(x) => recast.freePolyMeshDetail(x), detail]);
    if (!recast.buildPolyMeshDetail(ctx, polys, compact, grid.detailSampleDist, grid.detailSampleMaxError, detail))
      return fail('the polygons\' heights could not be sampled');
    const npolys = polys.get_npolys();
    if (npolys === 0) {
      return fail(`nothing is walkable: no surface flat enough with ${parameters.agentHeight.toFixed(6)} units of ` +
                  `room above and ${parameters.agentRadius.toFixed(6)} units clear of its edges`);
    }
    const walkableArea = recast.get_WALKABLE_AREA();
    for (let i = 0; i < npolys; ++i) polys.set_flags(i, polys.get_areas(i) === walkableArea ? WALKABLE : 0);

    const create = new R.dtNavMeshCreateParams();
    made.push([(x) => R.destroy(x), create]);
    builder.setPolyMeshCreateParams(create, polys);
    builder.setPolyMeshDetailCreateParams(create, detail);
    create.set_walkableHeight(parameters.agentHeight);
    create.set_walkableRadius(parameters.agentRadius);
    create.set_walkableClimb(parameters.agentMaxClimb);
    for (let k = 0; k < 3; ++k) {
      create.set_bmin(k, polys.get_bmin(k));
      create.set_bmax(k, polys.get_bmax(k));
    }
    create.set_cs(grid.cs);
    create.set_ch(grid.ch);
    create.set_buildBvTree(true);
    const packed = builder.createNavMeshData(create);
    if (!packed.get_success()) return fail('the polygons could not be packed');

    const navMesh = new R.NavMesh();
    if (!navMesh.initSolo(packed.get_navMeshData())) {
      navMesh.destroy();
      return fail('the packed polygons were refused');
    }
    const query = new R.NavMeshQuery();
    const crowd = detour.allocCrowd();
    if (failed(query.init(navMesh, 4096)) || !crowd.init(parameters.maxAgents, parameters.agentRadius, navMesh.getNavMesh())) {
      detour.freeCrowd(crowd);
      query.destroy();
      navMesh.destroy();
      return fail('out of memory for queries and the crowd');
    }
    // Avoidance samples: enough that crossing agents pass each other smoothly, few enough that
    // many agents step quickly.
    const avoid = crowd.getObstacleAvoidanceParams(0);
    avoid.set_adaptiveDivs(5);
    avoid.set_adaptiveRings(2);
    avoid.set_adaptiveDepth(2);
    crowd.setObstacleAvoidanceParams(0, avoid);
    const filter = new R.dtQueryFilter();
    filter.setIncludeFlags(WALKABLE);
    filter.setExcludeFlags(0);
    free();
    return { mesh: new Mesh(navMesh, query, crowd, filter, parameters, npolys) };
  }

  return { build };
}
