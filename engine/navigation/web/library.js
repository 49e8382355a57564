// The game module's side of the web page's navigation: the functions navigation_web.cpp calls,
// linked into the game's module (emcc --js-library). They pass the game's numbers to and from
// Module.navigation, the Recast/Detour package the page loaded (navigation.mjs), and keep its
// meshes by number. Without Module.navigation (the package did not load) nothing is built.
mergeInto(LibraryManager.library, {
  $NavigationMeshes: { next: 1, byId: {} },

  bricktown_navigation_available: function () {
    return Module['navigation'] ? 1 : 0;
  },

  // `config`: Recast's voxel grid and the agents' size, 26 floats in the order
  // navigation_web.cpp writes them. The mesh's number, or 0 with the reason in `error`.
  bricktown_navigation_build__deps: ['$NavigationMeshes'],
  bricktown_navigation_build: function (vertices, vertexCount, triangles, triangleCount, config, polygons, error,
                                        errorSize) {
    var navigation = Module['navigation'];
    if (!navigation) {
      stringToUTF8('no navigation in this build', error, errorSize);
      return 0;
    }
    var c = HEAPF32.subarray(config >> 2, (config >> 2) + 26);
    var grid = {
      cs: c[0], ch: c[1], walkableSlopeAngle: c[2], walkableHeight: c[3], walkableClimb: c[4],
      walkableRadius: c[5], maxEdgeLen: c[6], maxSimplificationError: c[7], minRegionArea: c[8],
      mergeRegionArea: c[9], maxVertsPerPoly: c[10], detailSampleDist: c[11], detailSampleMaxError: c[12],
      bmin: [c[13], c[14], c[15]], bmax: [c[16], c[17], c[18]], width: c[19], height: c[20],
    };
    var parameters = { agentRadius: c[21], agentHeight: c[22], agentMaxClimb: c[23], maxAgents: c[24] };
    var built;
    try {
      built = navigation['build'](HEAPF32.slice(vertices >> 2, (vertices >> 2) + vertexCount * 3),
                                  HEAP32.slice(triangles >> 2, (triangles >> 2) + triangleCount * 3), grid, parameters);
    } catch (e) {
      built = { error: 'the navigation library failed (' + (e && e.message || e) + ')' };
    }
    if (!built.mesh) {
      stringToUTF8(String(built.error), error, errorSize);
      return 0;
    }
    var id = NavigationMeshes.next++;
    NavigationMeshes.byId[id] = built.mesh;
    HEAP32[polygons >> 2] = built.mesh.polygons;
    return id;
  },

  bricktown_navigation_free__deps: ['$NavigationMeshes'],
  bricktown_navigation_free: function (id) {
    var mesh = NavigationMeshes.byId[id];
    if (!mesh) return;
    delete NavigationMeshes.byId[id];
    mesh.destroy();
  },

  bricktown_navigation_nearest__deps: ['$NavigationMeshes'],
  bricktown_navigation_nearest: function (id, x, y, z, maxDistance, out) {
    var found = NavigationMeshes.byId[id].nearest([x, y, z], maxDistance);
    if (!found) return 0;
    HEAPF32.set(found.point, out >> 2);
    return 1;
  },

  // The path's corners into `out` (x, y, z each, at most `maxCorners`): their count, 0 when
  // either end has no mesh near it.
  bricktown_navigation_find_path__deps: ['$NavigationMeshes'],
  bricktown_navigation_find_path: function (id, from, to, out, maxCorners, complete) {
    var f = HEAPF32.subarray(from >> 2, (from >> 2) + 3), t = HEAPF32.subarray(to >> 2, (to >> 2) + 3);
    var found = NavigationMeshes.byId[id].findPath([f[0], f[1], f[2]], [t[0], t[1], t[2]]);
    if (!found) return 0;
    var n = Math.min(found.corners.length, maxCorners);
    for (var i = 0; i < n; ++i) HEAPF32.set(found.corners[i], (out >> 2) + i * 3);
    HEAP8[complete] = found.complete ? 1 : 0;
    return n;
  },

  // The crowd index of a new agent (its feet into `out`); -1: no mesh near, -2: crowd full.
  bricktown_navigation_add_agent__deps: ['$NavigationMeshes'],
  bricktown_navigation_add_agent: function (id, x, y, z, speed, acceleration, out) {
    var added = NavigationMeshes.byId[id].addAgent([x, y, z], speed, acceleration);
    if (added.index >= 0) HEAPF32.set(added.position, out >> 2);
    return added.index;
  },

  bricktown_navigation_remove_agent__deps: ['$NavigationMeshes'],
  bricktown_navigation_remove_agent: function (id, index) {
    NavigationMeshes.byId[id].removeAgent(index);
  },

  bricktown_navigation_set_speed__deps: ['$NavigationMeshes'],
  bricktown_navigation_set_speed: function (id, index, speed, acceleration) {
    NavigationMeshes.byId[id].setAgentSpeed(index, speed, acceleration);
  },

  bricktown_navigation_request__deps: ['$NavigationMeshes'],
  bricktown_navigation_request: function (id, index, x, y, z) {
    return NavigationMeshes.byId[id].requestTarget(index, [x, y, z]) ? 1 : 0;
  },

  bricktown_navigation_reset__deps: ['$NavigationMeshes'],
  bricktown_navigation_reset: function (id, index) {
    NavigationMeshes.byId[id].resetTarget(index);
  },

  bricktown_navigation_update__deps: ['$NavigationMeshes'],
  bricktown_navigation_update: function (id, seconds) {
    NavigationMeshes.byId[id].update(seconds);
  },

  // An agent's feet, velocity and target state into `out` (7 floats).
  bricktown_navigation_agent__deps: ['$NavigationMeshes'],
  bricktown_navigation_agent: function (id, index, out) {
    NavigationMeshes.byId[id].agentState(index, HEAPF32.subarray(out >> 2, (out >> 2) + 7));
  },

  bricktown_navigation_remaining__deps: ['$NavigationMeshes'],
  bricktown_navigation_remaining: function (id, index) {
    return NavigationMeshes.byId[id].remaining(index);
  },

  // The mesh's polygon edges (six floats each) into `out` when `maxFloats` takes them all;
  // the number of floats either way.
  bricktown_navigation_edges__deps: ['$NavigationMeshes'],
  bricktown_navigation_edges: function (id, out, maxFloats) {
    var edges = NavigationMeshes.byId[id].edges();
    if (out && edges.length <= maxFloats) HEAPF32.set(edges, out >> 2);
    return edges.length;
  },

  // An agent's position and next corners (x, y, z each, at most `maxPoints`): their count.
  bricktown_navigation_corners__deps: ['$NavigationMeshes'],
  bricktown_navigation_corners: function (id, index, out, maxPoints) {
    var points = NavigationMeshes.byId[id].agentCorners(index);
    var n = Math.min(points.length, maxPoints);
    for (var i = 0; i < n; ++i) HEAPF32.set(points[i], (out >> 2) + i * 3);
    return n;
  },
});
