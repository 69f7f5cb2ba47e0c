// The walkable surface's bridge to the page's navigation module (globalThis.hhNav, set up by
// nav/loader.js before the game starts). Kept thin: the game's own code decides everything; this
// only moves numbers between the two modules' memories. A surface is a handle; an agent is its
// crowd slot.
mergeInto(LibraryManager.library, {
  $HHNAV: {
    surfaces: [null],
    // Places of the crowd agent's fields in the module's memory, found once; null: read through
    // the module's accessors instead.
    layout: undefined,

    module: function () {
      return globalThis.hhNav && globalThis.hhNav.Module;
    },

    failed: function (status) {
      return (status & 0x80000000) !== 0;
    },

    vec: function (ptr) {
      var i = ptr >> 2;
      return [HEAPF32[i], HEAPF32[i + 1], HEAPF32[i + 2]];
    },

    setParams: function (s, ptr, flags) {
      var i = ptr >> 2, p = s.agentParams;
      p.set_radius(HEAPF32[i]);
      p.set_height(HEAPF32[i + 1]);
      p.set_maxAcceleration(HEAPF32[i + 2]);
      p.set_maxSpeed(HEAPF32[i + 3]);
      p.set_collisionQueryRange(HEAPF32[i + 4]);
      p.set_pathOptimizationRange(HEAPF32[i + 5]);
      p.set_separationWeight(HEAPF32[i + 6]);
      p.set_updateFlags(flags);
      p.set_obstacleAvoidanceType(0);
      p.set_queryFilterType(0);
      return p;
    },

    still: function (ag) {
      for (var k = 0; k < 3; ++k) {
        ag.set_dvel(k, 0);
        ag.set_nvel(k, 0);
        ag.set_vel(k, 0);
      }
      ag.set_desiredSpeed(0);
    },

    // Writes each field of an idle slot through the module's setters and sees which bytes change;
    // every place found is checked by reading it back, else the accessors are used.
    findLayout: function (M, crowd, maxAgents) {
      var base = M.getPointer(crowd.getEditableAgent(0));
      var size = M.getPointer(crowd.getEditableAgent(1)) - base;
      if (!(size > 0 && size < 65536)) return null;
      if (M.getPointer(crowd.getEditableAgent(maxAgents - 1)) !== base + (maxAgents - 1) * size) return null;
      var ag = crowd.getEditableAgent(0);
      var saved = M.HEAPU8.slice(base, base + size);
      var where = function (write) {
        var before = M.HEAPU8.slice(base, base + size);
        write();
        var after = M.HEAPU8.subarray(base, base + size);
        for (var i = 0; i < size; ++i) if (before[i] !== after[i]) return i;
        return -1;
      };
      var floatAt = function (off) { return M.HEAPF32[(base + off) >> 2]; };
      var ok = true;
      var floats = function (name, count) {
        var set = ag['set_' + name].bind(ag), get = ag['get_' + name].bind(ag);
        var off = where(function () { set(0, get(0) === 1234.5678 ? -8765.4321 : 1234.5678); });
        if (off < 0 || off % 4) { ok = false; return 0; }
        for (var k = 0; k < count; ++k) {
          var v = 3.25 + k * 7.125 + (get(k) === 3.25 + k * 7.125 ? 1 : 0);
          set(k, v);
          if (floatAt(off + 4 * k) !== Math.fround(v)) ok = false;
        }
        return off;
      };
      var bytes = function (name, indexed, count) {
        var set = indexed ? ag['set_' + name].bind(ag) : function (k, v) { ag['set_' + name](v); };
        var get = indexed ? ag['get_' + name].bind(ag) : function () { return ag['get_' + name](); };
        var off = where(function () { set(0, (get(0) + 0x5b) & 0xff); });
        if (off < 0) { ok = false; return 0; }
        for (var k = 0; k < count; ++k) {
          var v = (get(k) + 0x21 + k) & 0xff;
          set(k, v);
          if (M.HEAPU8[base + off + k] !== v) ok = false;
        }
        return off;
      };
      var layout = {
        base: base,
        size: size,
        npos: floats('npos', 3),
        vel: floats('vel', 3),
        corners: floats('cornerVerts', 12),
        state: bytes('state', false, 1),
        targetState: bytes('targetState', false, 1),
        cornerFlags: bytes('cornerFlags', true, 4),
      };
      var n = where(function () { ag.set_ncorners(ag.get_ncorners() ^ 0x01020304); });
      if (n < 0 || n % 4 || M.HEAP32[(base + n) >> 2] !== ag.get_ncorners()) ok = false;
      layout.ncorners = n;
      M.HEAPU8.set(saved, base);
      return ok ? layout : null;
    },
  },

  hh_nav_create__deps: ['$HHNAV'],
  hh_nav_create: function (tuning, count) {
    var M = HHNAV.module();
    if (!M) return 0;
    // The states the game reads back, by the numbers WebNavSurface.cpp knows them by.
    if (M.DT_CROWDAGENT_STATE_WALKING !== 1 || M.DT_CROWDAGENT_TARGET_FAILED !== 1 ||
        M.DT_CROWDAGENT_TARGET_VALID !== 2 || M.DT_STRAIGHTPATH_END !== 2) {
      console.error('navigation: the module numbers its agent states differently');
      return 0;
    }
    var t = HEAPF32.subarray(tuning >> 2, (tuning >> 2) + count);
    var s = {};
    var mp = new M.dtNavMeshParams();
    mp.set_orig(0, t[0]);
    mp.set_orig(1, 0);
    mp.set_orig(2, t[0]);
    mp.set_tileWidth(t[1]);
    mp.set_tileHeight(t[1]);
    mp.set_maxTiles(1);
    mp.set_maxPolys(t[2]);
    s.mesh = new M.NavMesh();
    var made = s.mesh.initTiled(mp);
    M.destroy(mp);
    if (!made) return 0;
    s.query = new M.NavMeshQuery();
    if (HHNAV.failed(s.query.init(s.mesh, t[3]))) return 0;
    s.detour = new M.Detour();
    s.crowd = s.detour.allocCrowd();
    if (!s.crowd.init(t[4], t[5], s.mesh.getNavMesh())) return 0;
    var current = s.crowd.getObstacleAvoidanceParams(0);
    var op = new M.dtObstacleAvoidanceParams();
    ['velBias', 'weightDesVel', 'weightCurVel', 'weightSide', 'weightToi', 'horizTime', 'gridSize',
     'adaptiveDivs', 'adaptiveRings', 'adaptiveDepth'].forEach(function (f) {
      op['set_' + f](current['get_' + f]());
    });
    op.set_velBias(t[6]);
    op.set_adaptiveDivs(t[7]);
    op.set_adaptiveRings(t[8]);
    op.set_adaptiveDepth(t[9]);
    s.crowd.setObstacleAvoidanceParams(0, op);
    M.destroy(op);
    s.filter = new M.dtQueryFilter();
    s.agentParams = new M.dtCrowdAgentParams();
    s.builder = new M.DetourNavMeshBuilder();
    s.refOut = new M.UnsignedIntRef();
    s.pointOut = new M.Vec3();
    s.overOut = new M.BoolRef();
    s.tile = 0;
    s.tileData = null;
    if (HHNAV.layout === undefined) {
      HHNAV.layout = HHNAV.findLayout(M, s.crowd, t[4]);
      if (!HHNAV.layout) console.warn('navigation: agent fields not found in memory, read one by one');
    }
    s.layout = HHNAV.layout && {
      base: M.getPointer(s.crowd.getAgent(0)),
      size: HHNAV.layout.size,
    };
    HHNAV.surfaces.push(s);
    return HHNAV.surfaces.length - 1;
  },

  hh_nav_clear__deps: ['$HHNAV'],
  hh_nav_clear: function (nav) {
    var s = HHNAV.surfaces[nav];
    if (!s || !s.tile) return;
    var M = HHNAV.module();
    M.destroy(s.mesh.removeTile(s.tile));
    s.tileData.free();
    M.destroy(s.tileData);
    s.tile = 0;
    s.tileData = null;
  },

  hh_nav_destroy__deps: ['$HHNAV', 'hh_nav_clear'],
  hh_nav_destroy: function (nav) {
    var s = HHNAV.surfaces[nav];
    if (!s) return;
    var M = HHNAV.module();
    _hh_nav_clear(nav);
    s.detour.freeCrowd(s.crowd);
    s.query.destroy();
    s.mesh.destroy();
    [s.detour, s.filter, s.agentParams, s.builder, s.refOut, s.pointOut, s.overOut].forEach(function (o) {
      M.destroy(o);
    });
    HHNAV.surfaces[nav] = null;
  },

  hh_nav_build__deps: ['$HHNAV'],
  hh_nav_build: function (nav, verts, vertCount, polys, flags, areas, polyCount, nvp, scalars, bvTree) {
    var s = HHNAV.surfaces[nav];
    var M = HHNAV.module();
    var sizes = [vertCount * 3 * 2, polyCount * nvp * 2 * 2, polyCount * 2, polyCount];
    var from = [verts, polys, flags, areas];
    var at = sizes.map(function (n) { return M._malloc(Math.max(n, 4)); });
    for (var k = 0; k < 4; ++k) M.HEAPU8.set(HEAPU8.subarray(from[k], from[k] + sizes[k]), at[k]);
    var p = new M.dtNavMeshCreateParams();
    var base = M.getPointer(p);
    // The arrays have no setters: their addresses go straight into the record, whose layout is
    // checked against the counts written through the setters.
    p.set_vertCount(vertCount);
    p.set_polyCount(polyCount);
    p.set_nvp(nvp);
    var made = 0;
    if (M.HEAP32[(base + 4) >> 2] === vertCount && M.HEAP32[(base + 20) >> 2] === polyCount &&
        M.HEAP32[(base + 24) >> 2] === nvp) {
      M.HEAPU32[base >> 2] = at[0];
      M.HEAPU32[(base + 8) >> 2] = at[1];
      M.HEAPU32[(base + 12) >> 2] = at[2];
      M.HEAPU32[(base + 16) >> 2] = at[3];
      var f = scalars >> 2;
      for (var i = 0; i < 3; ++i) {
        p.set_bmin(i, HEAPF32[f + i]);
        p.set_bmax(i, HEAPF32[f + 3 + i]);
      }
      p.set_walkableHeight(HEAPF32[f + 6]);
      p.set_walkableRadius(HEAPF32[f + 7]);
      p.set_walkableClimb(HEAPF32[f + 8]);
      p.set_cs(HEAPF32[f + 9]);
      p.set_ch(HEAPF32[f + 10]);
      p.set_buildBvTree(!!bvTree);
      var result = s.builder.createNavMeshData(p);
      if (result.get_success()) {
        var data = result.get_navMeshData();
        // The tile keeps pointing at the data, which is freed when the tile goes.
        if (HHNAV.failed(s.mesh.addTile(data, 0, 0, s.refOut))) {
          data.free();
          M.destroy(data);
          made = -1;
        } else {
          s.tile = s.refOut.get_value();
          s.tileData = data;
          made = 1;
        }
      }
    }
    M.destroy(p);
    at.forEach(function (a) { M._free(a); });
    return made;
  },

  hh_nav_nearest__deps: ['$HHNAV'],
  hh_nav_nearest: function (nav, centre, extents, out) {
    var s = HHNAV.surfaces[nav];
    s.refOut.set_value(0);
    var status = s.query.findNearestPoly(HHNAV.vec(centre), HHNAV.vec(extents), s.filter, s.refOut,
                                         s.pointOut, s.overOut);
    var ref = s.refOut.get_value();
    if (HHNAV.failed(status) || !ref) return 0;
    var i = out >> 2;
    HEAPF32[i] = s.pointOut.get_x();
    HEAPF32[i + 1] = s.pointOut.get_y();
    HEAPF32[i + 2] = s.pointOut.get_z();
    return ref;
  },

  hh_nav_add__deps: ['$HHNAV'],
  hh_nav_add: function (nav, pos, params, flags, out) {
    var s = HHNAV.surfaces[nav];
    var idx = s.crowd.addAgent(HHNAV.vec(pos), HHNAV.setParams(s, params, flags));
    if (idx < 0) return -1;
    var ag = s.crowd.getAgent(idx), i = out >> 2;
    for (var k = 0; k < 3; ++k) HEAPF32[i + k] = ag.get_npos(k);
    HEAPF32[i + 3] = ag.get_state();
    return idx;
  },

  hh_nav_set_params__deps: ['$HHNAV'],
  hh_nav_set_params: function (nav, idx, params, flags) {
    var s = HHNAV.surfaces[nav];
    s.crowd.updateAgentParameters(idx, HHNAV.setParams(s, params, flags));
  },

  hh_nav_remove__deps: ['$HHNAV'],
  hh_nav_remove: function (nav, idx) {
    HHNAV.surfaces[nav].crowd.removeAgent(idx);
  },

  hh_nav_request__deps: ['$HHNAV'],
  hh_nav_request: function (nav, idx, ref, pos) {
    var s = HHNAV.surfaces[nav];
    if (!s.crowd.requestMoveTarget(idx, ref >>> 0, HHNAV.vec(pos))) return 0;
    // Old corners would describe the previous path until the next update plans this one.
    s.crowd.getEditableAgent(idx).set_ncorners(0);
    return 1;
  },

  hh_nav_reset__deps: ['$HHNAV'],
  hh_nav_reset: function (nav, idx) {
    var s = HHNAV.surfaces[nav];
    s.crowd.resetMoveTarget(idx);
    var ag = s.crowd.getEditableAgent(idx);
    HHNAV.still(ag);
    ag.set_ncorners(0);
  },

  hh_nav_still__deps: ['$HHNAV'],
  hh_nav_still: function (nav, idx) {
    HHNAV.still(HHNAV.surfaces[nav].crowd.getEditableAgent(idx));
  },

  hh_nav_corners__deps: ['$HHNAV'],
  hh_nav_corners: function (nav, idx, out, max) {
    var ag = HHNAV.surfaces[nav].crowd.getAgent(idx);
    var n = Math.min(ag.get_ncorners() + 1, max), i = out >> 2;
    for (var k = 0; k < 3; ++k) HEAPF32[i + k] = ag.get_npos(k);
    for (var c = 1; c < n; ++c)
      for (var k = 0; k < 3; ++k) HEAPF32[i + c * 3 + k] = ag.get_cornerVerts((c - 1) * 3 + k);
    return n;
  },

  // One crowd update, then every listed agent's position, velocity, states and path end in one go:
  // 13 floats each (see the reader in WebNavSurface.cpp).
  hh_nav_update__deps: ['$HHNAV'],
  hh_nav_update: function (nav, dt, slots, count, out) {
    var s = HHNAV.surfaces[nav];
    var M = HHNAV.module();
    s.crowd.update(dt, null);
    var o = out >> 2, L = HHNAV.layout;
    if (L) {
      var F = M.HEAPF32, U = M.HEAPU8, I = M.HEAP32;
      for (var a = 0; a < count; ++a, o += 13) {
        var b = s.layout.base + HEAP32[(slots >> 2) + a] * s.layout.size;
        var p = (b + L.npos) >> 2, v = (b + L.vel) >> 2;
        var n = I[(b + L.ncorners) >> 2];
        HEAPF32[o] = F[p]; HEAPF32[o + 1] = F[p + 1]; HEAPF32[o + 2] = F[p + 2];
        HEAPF32[o + 3] = F[v]; HEAPF32[o + 4] = F[v + 1]; HEAPF32[o + 5] = F[v + 2];
        HEAPF32[o + 6] = U[b + L.state];
        HEAPF32[o + 7] = U[b + L.targetState];
        HEAPF32[o + 8] = n;
        if (n > 0) {
          var c = (b + L.corners) >> 2;
          HEAPF32[o + 9] = U[b + L.cornerFlags + n - 1];
          HEAPF32[o + 10] = F[c + (n - 1) * 3];
          HEAPF32[o + 11] = F[c + (n - 1) * 3 + 1];
          HEAPF32[o + 12] = F[c + (n - 1) * 3 + 2];
        } else {
          HEAPF32[o + 9] = HEAPF32[o + 10] = HEAPF32[o + 11] = HEAPF32[o + 12] = 0;
        }
      }
      return;
    }
    for (var a = 0; a < count; ++a, o += 13) {
      var ag = s.crowd.getAgent(HEAP32[(slots >> 2) + a]);
      var n = ag.get_ncorners();
      for (var k = 0; k < 3; ++k) {
        HEAPF32[o + k] = ag.get_npos(k);
        HEAPF32[o + 3 + k] = ag.get_vel(k);
        HEAPF32[o + 10 + k] = n > 0 ? ag.get_cornerVerts((n - 1) * 3 + k) : 0;
      }
      HEAPF32[o + 6] = ag.get_state();
      HEAPF32[o + 7] = ag.get_targetState();
      HEAPF32[o + 8] = n;
      HEAPF32[o + 9] = n > 0 ? ag.get_cornerFlags(n - 1) : 0;
    }
  },
});
