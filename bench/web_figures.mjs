#!/usr/bin/env node
// Figures of the browser build in headless Chromium on the software renderer (a measurement, not a
// test: it asserts nothing and prints what it saw):
//   - bytes transferred for the page, the game module and the navigation module (gzip, as the
//     browser counts them on the wire, and gzip -9 of each file for comparison);
//   - time from navigation to the first drawn frame, with an empty cache and with the offline copy;
//   - frame times (requestAnimationFrame deltas) while the characters of a level walk: median and
//     99th percentile;
//   - JavaScript heap and WebAssembly memory after the walk;
//   - a mid-range phone, emulated (390 x 844, touch, the CPU slowed 4 times through the DevTools
//     protocol): the start screen with an empty cache on puppeteer's 'Fast 4G' and 'Slow 4G'
//     conditions and from the offline copy, and the busiest walk (level 25, three groups): the
//     module's own work per frame and the draw calls per frame (counted on the WebGL context).
// Every start is timed from navigation until the page's hook says the start screen is drawn
// (window.hexHarbor.ready, firstFrameMs); with --shots DIR a screenshot of that moment is kept.
//
//   node bench/web_figures.mjs [--site build/web/site] [--native build/release] [--runs 5]
//        [--level 2] [--phone-level 25] [--cpu 4] [--shots DIR] [--json FILE]
//        [--only sizes,starts,walk,phone,phone-walk] [--gl-calls] [--profile FILE]
//
// With --gl-calls the phone's walk also counts every WebGL call a frame, by kind (each call crosses
// from the module into JavaScript and the browser's checks: the module's work is mostly these);
// the wrapping costs time itself, so the module's work of that walk is not the figure. With
// --profile FILE it takes a CPU profile of the phone's walk through the DevTools protocol (open it
// in the browser's performance panel) and prints where the time went, by function: build the site
// with -DHH_WEB_PROFILING=ON in a build folder of its own for the module's function names.
//
// Build first: bash scripts/play-web.sh --build-only; cmake --build --preset release.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import { PHONE, SCREEN, buildPaths, commandOption, dragRing, frames, newPageAt, openGame, solveLevel, startAtLevel,
         startSession, touchButton, waitReady, waitScreen } from '../tests/web/browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { site, native } = buildPaths(repo);
const runs = Number(commandOption('--runs', '5'));
const walkLevel = Number(commandOption('--level', '2'));
const jsonOut = commandOption('--json', null);
const phoneLevel = Number(commandOption('--phone-level', '25'));
const cpuRate = Number(commandOption('--cpu', '4'));
const shots = commandOption('--shots', null);
const countCalls = process.argv.includes('--gl-calls');
const profileOut = commandOption('--profile', null);
// Which figures to take (all by default); the sizes are always taken, they warm the server up.
const only = commandOption('--only', null);
const wanted = (part) => !only || only.split(',').includes(part);
if (shots) fs.mkdirSync(shots, { recursive: true });
const { PredefinedNetworkConditions } = createRequire(path.join(repo, 'web/package.json'))('puppeteer-core');

// Counts the draw calls of every WebGL context of the page, read and reset by frameDraws().
const COUNT_DRAWS = () => {
  window.__draws = 0;
  for (const proto of [window.WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean).map((c) => c.prototype))
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
      const real = proto[name];
      if (typeof real !== 'function') continue;
      proto[name] = function (...args) {
        window.__draws += 1;
        return real.apply(this, args);
      };
    }
};

// Counts every call of a WebGL context's functions by name, read and reset by each frame's tick.
const COUNT_CALLS = () => {
  window.__calls = {};
  for (const proto of [window.WebGLRenderingContext, window.WebGL2RenderingContext].filter(Boolean).map((c) => c.prototype))
    for (const name of Object.getOwnPropertyNames(proto)) {
      const d = Object.getOwnPropertyDescriptor(proto, name);
      if (!d || typeof d.value !== 'function' || name === 'constructor') continue;
      const real = d.value;
      proto[name] = function (...args) {
        window.__calls[name] = (window.__calls[name] || 0) + 1;
        return real.apply(this, args);
      };
    }
};

// Self time by function in a CPU profile (Profiler.stop's), largest first.
function selfTimes(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const dt = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; ++i) {
    const n = byId.get(profile.samples[i]);
    const f = n.callFrame;
    const key = `${f.functionName || '(anonymous)'} ${f.url ? path.basename(f.url) : ''}`.trim();
    self.set(key, (self.get(key) || 0) + (dt[i] || 0) / 1000);
  }
  return [...self.entries()].sort((a, b) => b[1] - a[1]);
}

async function slowCpu(page, rate) {
  if (rate <= 1) return;
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
}

async function keepShot(page, name) {
  if (shots) await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? (s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2) : NaN;
};
const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.min(s.length - 1, Math.ceil((p / 100) * s.length) - 1)] : NaN;
};
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const mb = (n) => `${(n / 1048576).toFixed(2)} MB`;

function group(pathname) {
  if (pathname.startsWith('/nav/')) return 'navigation module';
  if (/^\/hexharbor\.(js|wasm|data)$/.test(pathname)) return 'game module';
  return 'page';
}

// What each request cost on the wire, from the browser's own accounting.
async function transferSizes(browser, url) {
  const ctx = await browser.createBrowserContext();
  const page = await newPageAt(ctx, PHONE);
  await page.setCacheEnabled(false);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const urls = new Map();
  const sizes = new Map();
  cdp.on('Network.responseReceived', (e) => urls.set(e.requestId, { url: e.response.url, encoding: e.response.headers['content-encoding'] || e.response.headers['Content-Encoding'] || '' }));
  cdp.on('Network.loadingFinished', (e) => sizes.set(e.requestId, e.encodedDataLength));
  await openGame(page, url, { readySeconds: 120 });
  await frames(page, 30);
  // The service worker's own fetches of the offline copy are not counted: they come after the start.
  const files = [];
  for (const [id, r] of urls) {
    const u = new URL(r.url);
    if (u.origin !== new URL(url).origin || !sizes.has(id)) continue;
    const local = path.join(site, decodeURIComponent(u.pathname === '/' ? '/index.html' : u.pathname));
    const raw = fs.existsSync(local) ? fs.readFileSync(local) : null;
    files.push({
      path: u.pathname, group: group(u.pathname), wire: sizes.get(id), encoding: r.encoding,
      size: raw ? raw.length : null, gzip9: raw ? zlib.gzipSync(raw, { level: 9 }).length : null,
    });
  }
  await ctx.close();
  return files;
}

// Navigation to the first drawn frame: the module's own figure and the page's view of it.
async function firstFrames(browser, url) {
  const cold = [];
  const warm = [];
  for (let i = 0; i < runs; ++i) {
    const ctx = await browser.createBrowserContext();
    const page = await newPageAt(ctx, PHONE);
    await openGame(page, url, { readySeconds: 120 });
    cold.push(await page.evaluate(() => window.hexHarbor.firstFrameMs));
    await page.waitForFunction(() => window.hexHarborPage.offlineReady === true, { timeout: 60000 }).catch(() => {});
    await page.reload({ waitUntil: 'load' });
    await waitReady(page, 120);
    warm.push(await page.evaluate(() => window.hexHarbor.firstFrameMs));
    await ctx.close();
  }
  return { cold, warm };
}

// Frame times while the characters walk: the level's winning layout placed by touch, then every
// requestAnimationFrame delta from the decision to the win screen.
async function walk(browser, url, levelFile = 2, cpu = 1, { calls = false, profile = null } = {}) {
  const solved = solveLevel(repo, native, levelFile);
  const ctx = await browser.createBrowserContext();
  const page = await newPageAt(ctx, PHONE);
  await page.evaluateOnNewDocument(COUNT_DRAWS);
  if (calls) await page.evaluateOnNewDocument(COUNT_CALLS);
  await startAtLevel(page, levelFile);
  await openGame(page, url, { readySeconds: 120 });
  await slowCpu(page, cpu);
  const level = await page.evaluate(() => window.hexHarbor.state().level);
  if (level !== levelFile) throw new Error(`the page starts at level ${level}, not ${levelFile}`);
  await touchButton(page, 'Play');
  await waitScreen(page, SCREEN.placing, 15);
  await frames(page, 30);
  const [last, ...first] = [...solved.layout].reverse();
  for (const [ring, tile] of first.reverse()) await dragRing(page, ring, tile);
  // Frame deltas from the last drop on (the decision, the walks, the boats), until the win screen.
  const { finger } = await dragRing(page, last[0], last[1], { keepDown: true });
  const profiler = profile ? await page.createCDPSession() : null;
  if (profiler) {
    await profiler.send('Profiler.enable');
    await profiler.send('Profiler.setSamplingInterval', { interval: 100 });
    await profiler.send('Profiler.start');
  }
  await page.evaluate((won) => {
    const d = (window.__walkFrames = []);
    const draws = (window.__walkDraws = []);
    const calls = (window.__walkCalls = []);
    let before = performance.now();
    window.__draws = 0;
    window.__calls = window.__calls && {};
    const tick = (now) => {
      d.push(now - before);
      draws.push(window.__draws);
      window.__draws = 0;
      if (window.__calls) {
        calls.push(window.__calls);
        window.__calls = {};
      }
      before = now;
      if (window.hexHarbor.screen() !== won) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }, SCREEN.won);
  await finger.end();
  await waitScreen(page, SCREEN.won, 120);
  const deltas = await page.evaluate(() => window.__walkFrames);
  const draws = (await page.evaluate(() => window.__walkDraws)).slice(1);
  const callsPerFrame = (await page.evaluate(() => window.__walkCalls)).slice(1);
  let profileSelf = null;
  if (profiler) {
    const { profile: p } = await profiler.send('Profiler.stop');
    fs.writeFileSync(profile, JSON.stringify(p));
    profileSelf = selfTimes(p);
  }
  // The module's own time in each of those frames (older builds do not tell it).
  const work = await page.evaluate((n) => {
    const all = window.hexHarbor.frameWork ? window.hexHarbor.frameWork() : [];
    return all.slice(-n);
  }, deltas.length);
  const cdp = await page.createCDPSession();
  await cdp.send('HeapProfiler.collectGarbage').catch(() => {});
  const heap = await cdp.send('Runtime.getHeapUsage');
  const memory = await page.evaluate(() => {
    const m = window.hexHarborPage.module;
    const heapOf = (mod) => (mod && (mod.HEAPU8 || mod.HEAP8) ? (mod.HEAPU8 || mod.HEAP8).length : null);
    return {
      gameWasm: heapOf(m) ?? (m && m.wasmMemory ? m.wasmMemory.buffer.byteLength : null),
      navWasm: heapOf(globalThis.hhNav && globalThis.hhNav.Module),
      jsHeapUsed: performance.memory ? performance.memory.usedJSHeapSize : null,
      jsHeapTotal: performance.memory ? performance.memory.totalJSHeapSize : null,
    };
  });
  await ctx.close();
  return { deltas, work, heap, memory, draws, callsPerFrame, profileSelf };
}

// Starts of the emulated phone: empty cache on each network condition, then the offline copy (a
// reload of the same context once the service worker has the copy), the CPU slowed throughout.
async function phoneStarts(browser, url) {
  const out = {};
  for (const network of ['Fast 4G', 'Slow 4G']) {
    out[network] = [];
    for (let i = 0; i < runs; ++i) {
      const ctx = await browser.createBrowserContext();
      const page = await newPageAt(ctx, PHONE);
      await slowCpu(page, cpuRate);
      await page.emulateNetworkConditions(PredefinedNetworkConditions[network]);
      await openGame(page, url, { loadSeconds: 180, readySeconds: 180 });
      out[network].push(await page.evaluate(() => window.hexHarbor.firstFrameMs));
      if (i === 0) await keepShot(page, `phone-${network.replace(' ', '')}-start`);
      if (network === 'Fast 4G') {
        await page.emulateNetworkConditions(null);
        await page.waitForFunction(() => window.hexHarborPage.offlineReady === true, { timeout: 120000 }).catch(() => {});
        await page.reload({ waitUntil: 'load' });
        await waitReady(page, 120);
        (out.offline ||= []).push(await page.evaluate(() => window.hexHarbor.firstFrameMs));
        if (i === 0) await keepShot(page, 'phone-offline-start');
      }
      await ctx.close();
    }
  }
  return out;
}

async function main() {
  const session = await startSession(repo, site, { name: 'figures' });
  const { browser, server } = session;
  const out = { when: new Date().toISOString(), cores: os.cpus().length, load: os.loadavg(), runs, walkLevel };
  try {
    const files = await transferSizes(browser, server.url);
    out.files = files;
    const groups = {};
    for (const f of files) {
      const g = (groups[f.group] ||= { wire: 0, size: 0, gzip9: 0 });
      g.wire += f.wire;
      g.size += f.size || 0;
      g.gzip9 += f.gzip9 || 0;
    }
    out.groups = groups;
    console.log('Transferred (as the browser counts it, gzip; the files themselves; gzip -9 of them):');
    for (const f of files.sort((a, b) => b.wire - a.wire))
      console.log(`  ${f.path.padEnd(40)} ${kb(f.wire).padStart(10)} ${f.encoding.padEnd(5)} ${kb(f.size || 0).padStart(10)} ${kb(f.gzip9 || 0).padStart(10)}`);
    let total = 0;
    for (const [name, g] of Object.entries(groups)) {
      total += g.wire;
      console.log(`  ${name.padEnd(40)} ${kb(g.wire).padStart(10)}       ${kb(g.size).padStart(10)} ${kb(g.gzip9).padStart(10)}`);
    }
    out.totalWire = total;
    console.log(`  everything                               ${mb(total).padStart(10)}   (goal <= 3 MB)`);

    if (wanted('starts')) {
      const ff = await firstFrames(browser, server.url);
      const ctx = await browser.createBrowserContext();
      const page = await newPageAt(ctx, PHONE);
      await openGame(page, server.url, { readySeconds: 120 });
      await keepShot(page, 'start');
      await ctx.close();
      out.firstFrame = ff;
      console.log(`First frame after navigation, empty cache: median ${median(ff.cold).toFixed(0)} ms of [${ff.cold.map((x) => x.toFixed(0)).join(', ')}] (goal <= 1500)`);
      console.log(`First frame after navigation, offline copy: median ${median(ff.warm).toFixed(0)} ms of [${ff.warm.map((x) => x.toFixed(0)).join(', ')}]`);
    }

    if (wanted('walk')) {
      const w = await walk(browser, server.url, walkLevel);
      const d = w.deltas.slice(1);
      out.walk = { frames: d.length, median: median(d), p99: percentile(d, 99), max: Math.max(...d), memory: w.memory, heap: w.heap };
      console.log(`Walk of level ${walkLevel}: ${d.length} frames, median ${median(d).toFixed(1)} ms, 99th percentile ${percentile(d, 99).toFixed(1)} ms, longest ${Math.max(...d).toFixed(1)} ms (goal: median <= 16.7)`);
      if (w.work.length) {
        out.walk.moduleMedian = median(w.work);
        out.walk.moduleP99 = percentile(w.work, 99);
        console.log(`  of which the game module itself (its frame call, GL commands queued, not drawn): median ${median(w.work).toFixed(1)} ms, 99th percentile ${percentile(w.work, 99).toFixed(1)} ms`);
      }
      console.log(`Memory after the walk: JavaScript heap ${mb(w.heap.usedSize)} used of ${mb(w.heap.totalSize)}; ` +
                  `game module's WebAssembly memory ${w.memory.gameWasm ? mb(w.memory.gameWasm) : 'not readable'}; ` +
                  `navigation module's ${w.memory.navWasm ? mb(w.memory.navWasm) : 'not readable'}`);
    }

    const list = (xs) => `median ${median(xs).toFixed(0)} ms of [${xs.map((x) => x.toFixed(0)).join(', ')}]`;
    out.phone = { cpuRate };
    if (wanted('phone')) {
      const phone = await phoneStarts(browser, server.url);
      out.phone.starts = phone;
      console.log(`Phone (CPU x${cpuRate}), start screen drawn, empty cache, 'Fast 4G': ${list(phone['Fast 4G'])} (goal <= 1500)`);
      console.log(`Phone (CPU x${cpuRate}), start screen drawn, empty cache, 'Slow 4G': ${list(phone['Slow 4G'])} (goal <= 4000)`);
      console.log(`Phone (CPU x${cpuRate}), start screen drawn from the offline copy: ${list(phone.offline)} (goal <= 700)`);
    }

    if (wanted('phone-walk')) {
      const busy = await walk(browser, server.url, phoneLevel, cpuRate, { calls: countCalls, profile: profileOut });
      const bd = busy.deltas.slice(1);
      out.phone.walk = { level: phoneLevel, frames: bd.length, median: median(bd), p99: percentile(bd, 99),
                         moduleMedian: median(busy.work), moduleP99: percentile(busy.work, 99),
                         drawsMedian: median(busy.draws), drawsMax: Math.max(...busy.draws) };
      console.log(`Phone (CPU x${cpuRate}), walk of level ${phoneLevel}: ${bd.length} frames, median ${median(bd).toFixed(1)} ms; ` +
                  `the module's own work median ${median(busy.work).toFixed(2)} ms, 99th percentile ${percentile(busy.work, 99).toFixed(2)} ms (goal <= 4); ` +
                  `draw calls a frame median ${median(busy.draws)}, most ${Math.max(...busy.draws)} (goal <= 60)`);
      if (busy.callsPerFrame.length) {
        const names = new Set(busy.callsPerFrame.flatMap((c) => Object.keys(c)));
        const perKind = [...names].map((n) => [n, median(busy.callsPerFrame.map((c) => c[n] || 0)),
                                               Math.max(...busy.callsPerFrame.map((c) => c[n] || 0))]);
        perKind.sort((a, b) => b[1] - a[1] || b[2] - a[2]);
        const totals = busy.callsPerFrame.map((c) => Object.values(c).reduce((a, b) => a + b, 0));
        out.phone.walk.glCalls = { median: median(totals), max: Math.max(...totals), perKind };
        console.log(`  WebGL calls a frame: median ${median(totals)}, most ${Math.max(...totals)}; by kind (median, most):`);
        for (const [n, m, x] of perKind) console.log(`    ${n.padEnd(28)} ${String(m).padStart(6)} ${String(x).padStart(6)}`);
      }
      if (busy.profileSelf) {
        const total = busy.profileSelf.reduce((a, [, t]) => a + t, 0);
        console.log(`  CPU profile of the walk (${profileOut}), ${total.toFixed(0)} ms sampled; self time by function:`);
        for (const [name, t] of busy.profileSelf.slice(0, 45))
          console.log(`    ${t.toFixed(1).padStart(8)} ms ${((100 * t) / total).toFixed(1).padStart(5)}%  ${name}`);
      }
    }
  } finally {
    await session.close();
  }
  if (jsonOut) fs.writeFileSync(jsonOut, JSON.stringify(out, null, 1));
}

main().catch((e) => {
  console.error(`web_figures: ${e.stack || e}`);
  process.exit(1);
});
