// What the browser tests and the figures share: a run's set-up (the site served, Chromium started,
// pages opened at a size, steps under a time limit, everything closed at the end), the page's
// read-only test hook, touch drags as a player makes them, and the native level solver.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

// Screens of the game (GameManager's screen indices).
export const SCREEN = { start: 0, placing: 1, won: 3, failed: 4 };

export class StepFailure extends Error {}
// The value after `name` on this script's command line, or `fallback`.
export function commandOption(name, fallback) {
  const args = process.argv.slice(2);
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}

// Whether `name` stands on this script's command line.
export const commandFlag = (name) => process.argv.slice(2).includes(name);

// Where a script finds the built site, the native tools and the folder for its screenshots
// (--site, --native, --screens; paths relative to the repository).
export function buildPaths(repo) {
  return {
    site: path.resolve(repo, commandOption('--site', 'build/web/site')),
    native: path.resolve(repo, commandOption('--native', 'build/release')),
    screens: path.resolve(repo, commandOption('--screens', 'build/web/screens')),
  };
}

export function check(condition, message) {
  if (!condition) throw new StepFailure(message);
}

// The page and its read-only test hook.

export async function frames(page, n) {
  await page.evaluate(
    (n) =>
      new Promise((resolve) => {
        let k = 0;
        const next = () => (++k >= n ? resolve() : requestAnimationFrame(next));
        requestAnimationFrame(next);
      }),
    n,
  );
}

// Lets at least `seconds` of game time pass: the game steps by the real time between frames but
// at most 0.1 s a frame, so on a slow software renderer frames count, on a fast one the clock.
export async function settle(page, seconds) {
  const t0 = Date.now();
  await frames(page, Math.ceil(seconds * 10));
  const left = seconds * 1000 - (Date.now() - t0);
  if (left > 0) await new Promise((r) => setTimeout(r, left));
}

export async function waitUntil(page, what, fn, arg, seconds) {
  try {
    await page.waitForFunction(fn, { timeout: seconds * 1000, polling: 100 }, arg);
  } catch (e) {
    const state = await gameState(page).catch(() => null);
    const phase = await page.evaluate(() => window.hexHarborPage && [window.hexHarborPage.phase, window.hexHarborPage.error]).catch(() => null);
    throw new StepFailure(`no ${what} within ${seconds} s (page ${JSON.stringify(phase)}, game ${JSON.stringify(state)})`);
  }
}

export const gameState = (page) => page.evaluate(() => window.hexHarbor.state());
export const screenOf = (page) => page.evaluate(() => window.hexHarbor.screen());

export async function waitReady(page, seconds = 60) {
  await waitUntil(page, 'first drawn frame', () => window.hexHarbor && window.hexHarbor.ready === true, null, seconds);
  // However soon the first frame came after the start, it showed the started game.
  const first = await page.evaluate(() => window.hexHarbor.firstScreen);
  check(first >= 0, `the first drawn frame showed no screen (${first}): the game had not started`);
}

export async function waitScreen(page, screen, seconds) {
  await waitUntil(page, `screen ${screen}`, (s) => window.hexHarbor.screen() === s, screen, seconds);
}

export async function point(page, kind, arg) {
  const p = await page.evaluate((kind, arg) => window.hexHarbor[kind](arg), kind, arg);
  check(p && Number.isFinite(p.x) && Number.isFinite(p.y), `${kind}(${JSON.stringify(arg)}) gave ${JSON.stringify(p)}`);
  return p;
}

// A tap a frame long, so the game sees the finger down before it goes up.
export async function touchTap(page, x, y) {
  const finger = await page.touchscreen.touchStart(x, y);
  await frames(page, 2);
  await finger.end();
  await frames(page, 2);
}

export async function touchButton(page, name) {
  const p = await point(page, 'buttonScreenPoint', name);
  check(p.shown, `the ${name} button is not shown`);
  await touchTap(page, p.x, p.y);
}

// The held ring and the tile read in one call, so both are of the same frame.
async function ringAndTile(page, ring, tile) {
  const [at, to] = await page.evaluate(
    (ring, tile) => [window.hexHarbor.ringScreenPoint(ring), window.hexHarbor.tileScreenPoint(tile)], ring, tile);
  check(at && Number.isFinite(at.x) && Number.isFinite(at.y), `ringScreenPoint(${ring}) gave ${JSON.stringify(at)}`);
  check(to && Number.isFinite(to.x) && Number.isFinite(to.y), `tileScreenPoint(${tile}) gave ${JSON.stringify(to)}`);
  return { at, to };
}

// Drags ring `ring` with one finger onto tile `tile` as a player aiming for it does, and lifts
// the finger only once the game has the ring over that tile. The held ring floats beyond the
// finger, and the camera sinks with the water while the finger moves, so the tile's point is read
// anew at every correction and the finger is moved by what is left between the ring's drop point
// and the tile's centre (the hook gives a held ring by the point on the tiles' top it would drop
// on, and the tile its probe has under it). A ring the tutorial flies by itself is waited for
// until it lands. `during(page, finger)` runs while the finger is still down over the tile. Leaves the
// finger down when `keepDown`, returning its handle. Fails when the ring is not over the tile
// within `seconds`.
export async function dragRing(page, ring, tile, { during, keepDown, seconds = 60 } = {}) {
  const from = await point(page, 'ringScreenPoint', ring);
  check(from.shown, `ring ${ring} is not shown`);
  const to = await point(page, 'tileScreenPoint', tile);
  check(to.shown, `tile ${tile} is not shown`);
  const view = page.viewport();
  const inside = (v, size) => Math.min(Math.max(v, 1), size - 1);
  const finger = await page.touchscreen.touchStart(from.x, from.y);
  await frames(page, 2);
  let fx = from.x;
  let fy = from.y;
  const steps = 5;
  for (let i = 1; i <= steps; ++i) {
    fx = from.x + ((to.x - from.x) * i) / steps;
    fy = from.y + ((to.y - from.y) * i) / steps;
    await finger.move(fx, fy);
    await frames(page, 1);
  }
  const deadline = Date.now() + seconds * 1000;
  let left = Infinity;
  let last = null;
  // How far the ring's point moves for a pixel of the finger, along x and y, learnt from each
  // correction: the ring lags the finger, and more so towards the back of the island.
  const response = { x: 1, y: 1 };
  const learn = (axis, ringMoved, fingerMoved) => {
    if (Math.abs(fingerMoved) >= 3) response[axis] = Math.min(Math.max(ringMoved / fingerMoved, 0.15), 3);
  };
  let before = null;
  for (;;) {
    await frames(page, 2);
    const { at, to: now } = await ringAndTile(page, ring, tile);
    last = at;
    if (!at.held) {
      // The tutorial's flight carries the ring on its own, over other tiles on its way, and puts
      // it down on the tile it shows; the level's outcome tells whether that was the tile.
      if (!at.shown) break;
      check(Date.now() < deadline, `ring ${ring} is neither held nor put down within ${seconds} s`);
      continue;
    }
    if (before) {
      learn('x', at.x - before.at.x, fx - before.fx);
      learn('y', at.y - before.at.y, fy - before.fy);
    }
    const dx = now.x - at.x;
    const dy = now.y - at.y;
    left = Math.hypot(dx, dy);
    // Touch points are whole pixels: a few pixels from the centre of a tile tens of pixels wide.
    if (left < 3 && at.over === tile) break;
    check(Date.now() < deadline,
          `ring ${ring} is over tile ${at.over}, ${left.toFixed(1)} px from tile ${tile}'s centre after ${seconds} s`);
    before = { at, fx, fy };
    fx = inside(Math.round(fx + dx / response.x), view ? view.width : Infinity);
    fy = inside(Math.round(fy + dy / response.y), view ? view.height : Infinity);
    await finger.move(fx, fy);
  }
  if (during) await during(page, finger);
  if (last.held) {
    const { at } = await ringAndTile(page, ring, tile);
    check(at.held && at.over === tile, `before the finger lifts, ring ${ring} is over tile ${at.over}, not ${tile}`);
  }
  if (keepDown) return { finger, left };
  await finger.end();
  await frames(page, 3);
  return { left };
}

export function solveLevel(repo, native, level) {
  const file = path.join(repo, 'resources/LevelDatas', `LevelData_${level}.json`);
  const out = execFileSync(path.join(native, 'hexharbor-levels'), ['solve', '--json', file], { encoding: 'utf8' });
  const l = JSON.parse(out).levels[0];
  check(l.solution && l.solution.complete, `level ${level} has no winning layout`);
  return {
    layout: l.solution.layout.map((e) => [e.ring, e.tile]),
    ground: l.tiles.filter((t) => t.capacity > 0).map((t) => t.tile),
    counts: Object.fromEntries(l.rings.map((r) => [r.ring, r.count])),
    capacity: Object.fromEntries(l.tiles.map((t) => [t.tile, t.capacity])),
    colours: l.colours,
  };
}


// Debian's Chromium, headless, drawing WebGL 2 on the software renderer, with the profile given
// (a fresh folder per run).
export async function launchBrowser(repo, profileDir) {
  const puppeteer = createRequire(path.join(repo, 'web/package.json'))('puppeteer-core');
  return puppeteer.launch({
    executablePath: process.env.HH_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profileDir,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run', '--no-default-browser-check',
           '--autoplay-policy=no-user-gesture-required', '--enable-precise-memory-info',
           ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
    protocolTimeout: 120000,
  });
}

// ---------------------------------------------------------------------------------------------
// A run: the site served, Chromium started, pages at a size, steps, and the tear-down.

// A phone held upright, with touch, drawing `ratio` device pixels a CSS pixel.
export const phoneViewport = (width = 390, height = 844, ratio = 2) =>
  ({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
export const PHONE = phoneViewport();
export const DESKTOP = { width: 1280, height: 720, deviceScaleFactor: 1 };

// Serves `site` on a free port and starts Chromium on a fresh profile (a temporary folder named
// after `name`). Returns { browser, server, url, startServer, close() }; close() stops both and
// removes the profile, and may be called more than once. With `capSeconds` the whole run is capped:
// past it the run prints that `what` took too long, closes everything and exits 1.
export async function startSession(repo, site, { name, capSeconds = 0, what = 'the run' }) {
  const { startServer } = await import(path.join(repo, 'web/serve.mjs'));
  let cap = null;
  const session = {
    browser: null, server: null, url: null, profileDir: null, startServer,
    async close() {
      clearTimeout(cap);
      const { browser, server, profileDir } = session;
      session.browser = session.server = session.profileDir = null;
      await browser?.close().catch(() => {});
      await server?.close().catch(() => {});
      if (profileDir) fs.rmSync(profileDir, { recursive: true, force: true });
    },
  };
  if (capSeconds > 0)
    cap = setTimeout(async () => {
      console.log(`FAIL ${what} took longer than ${capSeconds} s; stopped`);
      await Promise.race([session.close(), new Promise((r) => setTimeout(r, 5000))]);
      process.exit(1);
    }, capSeconds * 1000);
  try {
    session.server = await startServer({ root: site, port: 0 });
    session.url = session.server.url;
    session.profileDir = fs.mkdtempSync(path.join(os.tmpdir(), `hexharbor-${name}-`));
    session.browser = await launchBrowser(repo, session.profileDir);
  } catch (e) {
    await session.close();
    throw e;
  }
  return session;
}

// Named steps, each printing PASS with its time or FAIL with the reason. A step with `seconds`
// fails when it takes longer. After a failure the later steps are skipped, unless `keepGoing`.
export function stepRunner({ keepGoing = false } = {}) {
  const results = [];
  const failed = () => results.some((r) => !r.ok);
  const fail = (name, e) => {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}: ${e instanceof StepFailure ? e.message : e.stack || e}`);
  };
  async function step(name, seconds, fn) {
    if (failed() && !keepGoing) return undefined;
    const t0 = Date.now();
    let timer;
    try {
      const limit = seconds ? [new Promise((_, reject) => {
        timer = setTimeout(() => reject(new StepFailure(`took longer than ${seconds} s`)), seconds * 1000);
      })] : [];
      const value = await Promise.race([fn(), ...limit]);
      results.push({ name, ok: true });
      console.log(`PASS ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
      return value;
    } catch (e) {
      fail(name, e);
      return undefined;
    } finally {
      clearTimeout(timer);
    }
  }
  // Prints how `what` went and gives the exit status.
  const summary = (what) => {
    const bad = results.filter((r) => !r.ok);
    console.log(bad.length ? `${what} FAILED: ${bad.map((r) => r.name).join('; ')}` : `${what} passed: ${results.length} steps`);
    return bad.length ? 1 : 0;
  };
  return { step, fail, failed, summary };
}

// A new page of `target` (the browser or one of its contexts) at `viewport`.
export async function newPageAt(target, viewport) {
  const page = await target.newPage();
  await page.setViewport(viewport);
  return page;
}

// Loads the game from `url` and waits for its first drawn frame.
export async function openGame(page, url, { loadSeconds = 30, readySeconds = 60 } = {}) {
  await page.goto(url, { waitUntil: 'load', timeout: loadSeconds * 1000 });
  await waitReady(page, readySeconds);
}

// Before the page's scripts run, stores `level` as the player's level and the level shown, so the
// game starts there. Documents without storage of their own (about:blank) are left alone.
export async function startAtLevel(page, level) {
  await page.evaluateOnNewDocument((level) => {
    if (location.protocol !== 'http:') return;
    localStorage.setItem('hexharbor.LevelDataCount', String(level));
    localStorage.setItem('hexharbor.ShowingLevelDataCount', String(level));
  }, level);
}

// A screenshot of `page` kept as `dir`/`name`; gives the file's path.
export async function screenshot(page, dir, name) {
  const file = path.join(dir, name);
  await page.screenshot({ path: file });
  return file;
}
