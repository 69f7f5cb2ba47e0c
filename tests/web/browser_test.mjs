#!/usr/bin/env node
// The browser test: the served page played by touch in headless Chromium on the software renderer,
// as a player on a phone would, and the scenario driver in the page against the native one.
//
//   node tests/web/browser_test.mjs [--site build/web/site] [--native build/release]
//        [--screens build/web/screens] [--timeout SECONDS] [--keep-going]
//
// Every step prints PASS or FAIL with the reason; the first failure ends the run (exit 1) unless
// --keep-going. The whole run is capped (default 600 s, for a loaded machine's software renderer):
// a step that hangs fails, it never waits
// for ever.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { decodePng } from './browser_png.mjs';
import { reliabilitySteps } from './browser_reliability.mjs';
import { DESKTOP, PHONE, SCREEN, StepFailure, buildPaths, check, commandFlag, commandOption, dragRing, frames, gameState,
         newPageAt, openGame, point, screenOf, screenshot, settle, solveLevel, startSession, stepRunner, touchButton,
         waitReady, waitScreen, waitUntil } from './browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { site, native, screens } = buildPaths(repo);
const capSeconds = Number(commandOption('--timeout', '600'));
const { step, fail, summary } = stepRunner({ keepGoing: commandFlag('--keep-going') });
let session = null;

async function finish() {
  await session?.close();
  process.exit(summary('browser test'));
}

// Problems a player would meet: uncaught errors, console errors, requests that failed. Pages that
// provoke them on purpose are not watched.
const problems = [];
function watch(page, label) {
  page.on('pageerror', (e) => problems.push(`${label}: uncaught ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`${label}: console error: ${m.text()}`);
  });
  page.on('requestfailed', (r) => problems.push(`${label}: request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('response', (r) => {
    if (r.status() >= 400) problems.push(`${label}: ${r.status()} for ${r.url()}`);
  });
  return page;
}

// The pixel of a screenshot under a point in CSS pixels.
function pixelAt(png, dpr, p) {
  const x = Math.min(png.width - 1, Math.max(0, Math.round(p.x * dpr)));
  const y = Math.min(png.height - 1, Math.max(0, Math.round(p.y * dpr)));
  const i = (y * png.width + x) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}

// "The island is drawn": the ground tiles of the level are sand, wood or stone coloured (no blue
// of the sea, not black), and the picture is no single flat colour.
async function checkIslandDrawn(page, shotPath, dpr, groundTiles) {
  const png = decodePng(fs.readFileSync(shotPath));
  const colours = new Set();
  for (let i = 0; i < png.data.length; i += 4 * 97) colours.add((png.data[i] >> 3) * 1024 + (png.data[i + 1] >> 3) * 32 + (png.data[i + 2] >> 3));
  check(colours.size > 50, `${path.basename(shotPath)} has only ${colours.size} colours: a blank canvas`);
  const looked = [];
  let ground = 0;
  for (const t of groundTiles) {
    const p = await point(page, 'tileScreenPoint', t);
    if (!p.shown) continue;
    const [r, g, b] = pixelAt(png, dpr, p);
    looked.push(`${t}:${r},${g},${b}`);
    // Sand, wood and stone are warm or grey; the sea around them is clearly blue.
    if (r + g + b > 120 && r >= b - 10) ++ground;
  }
  check(looked.length >= Math.min(4, groundTiles.length), `only ${looked.length} of the level's tiles are shown`);
  check(ground >= looked.length * 0.75, `the island is not drawn where its tiles are (tile:r,g,b ${looked.join(' ')})`);
  return { colours: colours.size, ground, looked: looked.length };
}

// ---------------------------------------------------------------------------------------------
// The native tools.

function runNative(lines) {
  const out = execFileSync(path.join(native, 'hexharbor-script'), ['-'], { encoding: 'utf8', input: lines.join('\n') + '\n' });
  return parseEvents(out.split('\n'));
}

function permutations(list) {
  if (list.length <= 1) return [list];
  return list.flatMap((x, i) => permutations([...list.slice(0, i), ...list.slice(i + 1)]).map((rest) => [x, ...rest]));
}

function wrongLayout(level, solved) {
  const tiles = solved.layout.map(([, t]) => t);
  for (const order of permutations(tiles)) {
    const layout = solved.layout.map(([ring], i) => [ring, order[i]]);
    if (layout.every(([r, t], i) => t === solved.layout[i][1])) continue;
    if (!layout.every(([r, t]) => solved.counts[r] <= solved.capacity[t])) continue;
    const decisions = runNative([`set LevelDataCount ${level}`, `set ShowingLevelDataCount ${level}`, 'start', 'click Play', 'wait 1',
                                 ...layout.map(([r, t]) => `throw ${r} ${t}`), 'wait 2']).filter((e) => e.event === 'decision');
    if (decisions.length === 1 && !decisions[0].won) return layout;
  }
  throw new StepFailure(`no wrong layout of level ${level} that loses natively`);
}

// One winning level as a scenario, with a look at the boats every half second of the walk.
function scenarioScript(level, layout) {
  const lines = [`set LevelDataCount ${level}`, `set ShowingLevelDataCount ${level}`, 'start', 'click Play', 'wait 1'];
  for (const [ring, tile] of layout) lines.push(`throw ${ring} ${tile}`);
  for (let i = 0; i < 30; ++i) lines.push('frames 30', 'dump');
  lines.push('wait 2', 'dump');
  return lines.join('\n') + '\n';
}

function parseEvents(lines) {
  return lines.filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
}

// What the two runs must agree on, and what may differ a little (the walk).
function compareScenario(nativeEvents, webEvents) {
  const story = (events) => ({
    errors: events.filter((e) => e.event === 'error').map((e) => e.message),
    screens: events.filter((e) => e.event === 'screen').map((e) => e.index),
    decision: events.filter((e) => e.event === 'decision').map(({ won, green, red, purple }) => ({ won, green, red, purple })),
    boats: events.filter((e) => e.event === 'boat').map(({ colour, outcome }) => ({ colour, outcome })),
    coins: events.filter((e) => e.event === 'coins').map(({ added, total }) => ({ added, total })),
  });
  const a = story(nativeEvents);
  const b = story(webEvents);
  check(a.errors.length === 0, `the native run reported errors: ${a.errors.join('; ')}`);
  check(b.errors.length === 0, `the browser run reported errors: ${b.errors.join('; ')}`);
  check(a.decision.length === 1 && a.decision[0].won, `the native run did not win: ${JSON.stringify(a.decision)}`);
  for (const key of ['decision', 'boats', 'coins', 'screens'])
    check(JSON.stringify(a[key]) === JSON.stringify(b[key]), `${key} differ: native ${JSON.stringify(a[key])}, browser ${JSON.stringify(b[key])}`);
  // How far apart the walks are: when each boat's outcome came, and the boats' free places at
  // each look.
  const frameOf = (events, kind) => events.filter((e) => e.event === kind).map((e) => e.frame);
  const boatFrames = frameOf(nativeEvents, 'boat').map((f, i) => frameOf(webEvents, 'boat')[i] - f);
  const looks = (events) => events.filter((e) => e.event === 'state').map((e) => ({ frame: e.frame, free: (e.boats || []).map((x) => x.free) }));
  const la = looks(nativeEvents);
  const lb = looks(webEvents);
  let differing = 0;
  let most = 0;
  for (let i = 0; i < Math.min(la.length, lb.length); ++i) {
    const d = la[i].free.map((f, k) => Math.abs(f - (lb[i].free[k] ?? f)));
    const m = Math.max(0, ...d);
    if (m > 0) ++differing;
    most = Math.max(most, m);
  }
  check(la.length === lb.length, `the native run looked ${la.length} times, the browser ${lb.length}`);
  return {
    decisionFrames: [frameOf(nativeEvents, 'decision')[0], frameOf(webEvents, 'decision')[0]],
    boatFrameDifference: boatFrames,
    looks: la.length,
    looksDiffering: differing,
    mostFreePlacesApart: most,
  };
}

// ---------------------------------------------------------------------------------------------

async function main() {
  for (const f of ['index.html', 'hexharbor.js', 'hexharbor.wasm', 'sw.js', 'manifest.webmanifest', 'nav/loader.js'])
    if (!fs.existsSync(path.join(site, f))) {
      console.log(`FAIL the site ${site} has no ${f}: build it first (cmake --preset web && cmake --build --preset web)`);
      process.exit(1);
    }
  for (const tool of ['hexharbor-levels', 'hexharbor-script'])
    if (!fs.existsSync(path.join(native, tool))) {
      console.log(`FAIL ${path.join(native, tool)} is missing: build the release preset first`);
      process.exit(1);
    }
  fs.mkdirSync(screens, { recursive: true });
  session = await startSession(repo, site, { name: 'browser', capSeconds, what: 'the whole test' });
  const { browser, url } = session;
  console.log(`serving ${site} at ${url}`);
  const solve = (level) => solveLevel(repo, native, level);
  const levels = { 1: solve(1), 2: solve(2), 3: solve(3) };
  // A wrong layout of level 3: the winning tiles shared out among the rings another way, each ring
  // on a tile that holds it, proved to lose natively first, so a failure below is the browser's.
  const wrong = wrongLayout(3, levels[3]);

  // The scenario is served with the site, under test/.
  fs.mkdirSync(path.join(site, 'test'), { recursive: true });
  const scriptFile = path.join(site, 'test', 'level2_win.txt');
  fs.writeFileSync(scriptFile, scenarioScript(2, levels[2].layout));

  const phone = PHONE;
  // Only the page in front gets frames (and the game pauses when hidden): every step brings its
  // page to the front.
  const page = watch(await newPageAt(browser, phone), 'phone');
  const shot = (name) => screenshot(page, screens, name);

  await step('the start screen is drawn at phone size', 90, async () => {
    await openGame(page, url);
    check((await screenOf(page)) === SCREEN.start, `screen ${await screenOf(page)} instead of the start screen`);
    const size = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      // What draws, asked of a context of our own: on a software rasteriser the game draws one pixel
      // per CSS pixel, on a GPU at the device pixel ratio.
      const gl = document.createElement('canvas').getContext('webgl2');
      const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      const renderer = gl ? String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)) : '';
      return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight, dpr: devicePixelRatio, renderer,
               scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
               touchAction: getComputedStyle(c).touchAction };
    });
    check(size.cw === phone.width && size.ch === phone.height, `the canvas is ${size.cw}x${size.ch} CSS pixels, not the whole viewport`);
    const software = /swiftshader|llvmpipe|softpipe|software rasterizer/i.test(size.renderer);
    const ratio = software ? 1 : phone.deviceScaleFactor;
    check(size.w === phone.width * ratio && size.h === phone.height * ratio,
          `the canvas draws ${size.w}x${size.h}, not ${ratio} pixels per CSS pixel (drawn by ${size.renderer})`);
    check(size.scroll[0] <= phone.width && size.scroll[1] <= phone.height, `the page can scroll (${size.scroll})`);
    check(size.touchAction === 'none', `touch-action is ${size.touchAction}`);
    const state = await gameState(page);
    check(state.level === 1 && state.coins === 0, `a fresh profile starts at ${JSON.stringify(state)}`);
    const file = await shot('phone_start.png');
    await checkIslandDrawn(page, file, 2, levels[1].ground);
  });

  await step('Play by touch, level 1 won by touch', 180, async () => {
    await page.bringToFront();
    await touchButton(page, 'Play');
    await waitScreen(page, SCREEN.placing, 10);
    for (const [ring, tile] of levels[1].layout) await dragRing(page, ring, tile);
    await waitScreen(page, SCREEN.won, 120);
    await touchButton(page, 'NextLevel');
    await waitScreen(page, SCREEN.placing, 15);
    const state = await gameState(page);
    check(state.level === 2, `after level 1 and Next: ${JSON.stringify(state)}`);
  });

  let coinsAfter2 = null;
  await step("level 2's winning layout by touch, a second finger ignored, the win screen", 240, async () => {
    await page.bringToFront();
    await settle(page, 1.2);
    const [[ring0, tile0], [ring1, tile1]] = levels[2].layout;
    await dragRing(page, ring0, tile0, { during: () => shot('phone_ring_held.png') });
    const coinsBefore = (await gameState(page)).coins;
    // While the first finger holds the last ring over its tile, a second finger taps the tile of
    // the ring already placed (alone, that would take it back) and drags off. The game must
    // ignore it: the level is then decided as won.
    await dragRing(page, ring1, tile1, {
      during: async () => {
        const other = await point(page, 'tileScreenPoint', tile0);
        const second = await page.touchscreen.touchStart(other.x, other.y);
        await frames(page, 3);
        await second.move(other.x + 40, other.y + 60);
        await frames(page, 3);
        await second.end();
        await frames(page, 3);
        check((await screenOf(page)) === SCREEN.placing, 'the second finger changed the screen');
      },
    });
    await settle(page, 2);
    await shot('phone_walking.png');
    await waitScreen(page, SCREEN.won, 120);
    await settle(page, 1);
    await shot('phone_win.png');
    const state = await gameState(page);
    // The game moves on to level 3 with Next level; the stored progress has it already (below).
    check(state.screen === SCREEN.won && state.coins > coinsBefore, `after the win: ${JSON.stringify(state)}`);
    coinsAfter2 = state.coins;
  });

  await step('a reload keeps level 3 and the coins', 60, async () => {
    await page.bringToFront();
    check(coinsAfter2 !== null, 'level 2 was not won');
    await page.reload({ waitUntil: 'load' });
    await waitReady(page);
    const state = await gameState(page);
    check(state.level === 3 && state.coins === coinsAfter2 && state.screen === SCREEN.start,
          `after the reload: ${JSON.stringify(state)}, expected level 3 with ${coinsAfter2} coins on the start screen`);
  });

  await step('a wrong layout of level 3 fails', 180, async () => {
    await page.bringToFront();
    await touchButton(page, 'Play');
    await waitScreen(page, SCREEN.placing, 10);
    await settle(page, 1.2);
    for (const [ring, tile] of wrong) await dragRing(page, ring, tile);
    await waitScreen(page, SCREEN.failed, 120);
    await settle(page, 1);
    await shot('phone_fail.png');
    const state = await gameState(page);
    check(state.level === 3 && state.coins === coinsAfter2, `after the loss: ${JSON.stringify(state)}`);
  });

  await step('1280x720 with the mouse', 90, async () => {
    const desk = watch(await newPageAt(browser, DESKTOP), 'desktop');
    await openGame(desk, url);
    const file = await screenshot(desk, screens, 'desktop_start.png');
    await checkIslandDrawn(desk, file, 1, levels[3].ground);
    const play = await point(desk, 'buttonScreenPoint', 'Play');
    await desk.mouse.click(play.x, play.y, { delay: 50 });
    await waitScreen(desk, SCREEN.placing, 10);
    await settle(desk, 2);
    await screenshot(desk, screens, 'desktop_play.png');
    await desk.close();
  });

  await step('the scenario in the page tells the same story as the native driver', 150, async () => {
    const nativeOut = execFileSync(path.join(native, 'hexharbor-script'), [scriptFile], { encoding: 'utf8' });
    // Its own context: the scenario's settings must not touch the player's storage.
    const ctx = await browser.createBrowserContext();
    const sp = watch(await newPageAt(ctx, phone), 'scenario');
    const lines = [];
    let done = null;
    sp.on('console', (m) => {
      const t = m.text();
      const d = /^SCRIPT DONE (-?\d+)$/.exec(t);
      if (d) done = Number(d[1]);
      else if (t.startsWith('{')) lines.push(t);
    });
    await sp.goto(url + '?script=test/level2_win.txt', { waitUntil: 'load' });
    const t0 = Date.now();
    while (done === null && Date.now() - t0 < 120000) await new Promise((r) => setTimeout(r, 200));
    check(done !== null, `no "SCRIPT DONE" within 120 s (${lines.length} event lines)`);
    check(done === 0, `the scenario ended with status ${done}`);
    const diff = compareScenario(parseEvents(nativeOut.split('\n')), parseEvents(lines));
    console.log(`     walk: decision at frame ${diff.decisionFrames.join(' (native) and ')} (browser); boat outcomes ` +
                `${diff.boatFrameDifference.map((d) => (d >= 0 ? '+' : '') + d).join(', ')} frames from the native; ` +
                `boats' free places differ at ${diff.looksDiffering} of ${diff.looks} looks, by at most ${diff.mostFreePlacesApart}`);
    await ctx.close();
  });

  // A browser that lacks what the game needs: a readable page, and nothing of the game downloaded.
  // The modules' code is asked for as the page is read, before the WebGL 2 check (`cancelled`):
  // there the check cancels it, while the server still holds the answers back.
  const lacking = [
    { what: 'WebGL 2', says: /WebGL 2/, shot: 'phone_no_webgl2.png', cancelled: /\.wasm$/, stub: () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    } },
    { what: 'WebAssembly exceptions', says: /exceptions/, shot: 'phone_no_wasm_exceptions.png', stub: () => {
      // What a browser without them answers for a module with a try block.
      const validate = WebAssembly.validate;
      WebAssembly.validate = (bytes) => !Array.from(bytes).includes(25) && validate(bytes);
    } },
  ];
  for (const { what, says, shot, stub, cancelled = null } of lacking)
    await step(`no ${what}: a readable page instead of the game`, 30, async () => {
      const ctx = await browser.createBrowserContext();
      const p = await newPageAt(ctx, phone);
      const requested = [];
      const failed = [];
      const held = [];
      await p.setRequestInterception(true);
      p.on('request', (r) => {
        const file = new URL(r.url()).pathname;
        requested.push(file);
        // What may be asked for before the check waits, so that only a cancel can end it.
        if (cancelled && cancelled.test(file)) held.push(setTimeout(() => r.continue().catch(() => {}), 3000));
        else r.continue();
      });
      p.on('requestfailed', (r) => failed.push(new URL(r.url()).pathname));
      await p.evaluateOnNewDocument(stub);
      await p.goto(url, { waitUntil: 'load' });
      await waitUntil(p, 'message', () => document.getElementById('message').classList.contains('shown'), null, 10);
      const text = await p.evaluate(() => document.getElementById('message').innerText);
      check(/cannot run/i.test(text) && says.test(text), `the message says: ${text}`);
      const game = requested.filter((u) => /\.wasm$|hexharbor\.js$|\/nav\//.test(u));
      const kept = game.filter((u) => !(cancelled && cancelled.test(u) && failed.includes(u)));
      check(kept.length === 0, `the game was downloaded anyway: ${kept.join(', ')}`);
      if (cancelled) check(game.length === 2, `the modules' code was not asked for early: ${game.join(', ')}`);
      held.forEach(clearTimeout);
      await screenshot(p, screens, shot);
      await ctx.close();
    });

  await step('a module that cannot be loaded: a readable message', 30, async () => {
    const ctx = await browser.createBrowserContext();
    const p = await ctx.newPage();
    await p.setBypassServiceWorker(true);
    await p.setRequestInterception(true);
    p.on('request', (r) => (r.url().endsWith('/hexharbor.wasm') ? r.abort('connectionfailed') : r.continue()));
    await p.goto(url, { waitUntil: 'load' });
    await waitUntil(p, 'message', () => document.getElementById('message').classList.contains('shown'), null, 20);
    const text = await p.evaluate(() => document.getElementById('message').innerText);
    check(/could not start/i.test(text), `the message says: ${text}`);
    await ctx.close();
  });

  // Two tabs, storage faults, a lost drawing context and the offline copy under a build being
  // copied up (tests/web/browser_reliability.mjs), each on pages and storage of its own.
  const { writeSiteFileList } = await import(path.join(repo, 'web/list_site_files.mjs'));
  for (const [name, seconds, fn] of reliabilitySteps({ browser, site, phone, screens, startServer: session.startServer, writeSiteFileList,
                                                        checkIslandDrawn, levels }))
    await step(name, seconds, fn);

  await step('offline after the first visit: the server stopped, the network off, the game starts', 90, async () => {
    await page.bringToFront();
    await waitUntil(page, 'offline copy', () => window.hexHarborPage.offlineReady === true, null, 60);
    await session.server.close();
    session.server = null;
    await page.setOfflineMode(true);
    const fromNetwork = [];
    const onResponse = (r) => {
      if (!r.fromServiceWorker()) fromNetwork.push(r.url());
    };
    page.on('response', onResponse);
    await page.reload({ waitUntil: 'load' });
    await waitReady(page);
    page.off('response', onResponse);
    const state = await gameState(page);
    check(state.level === 3 && state.coins === coinsAfter2, `offline: ${JSON.stringify(state)}`);
    check(fromNetwork.length === 0, `not from the offline copy: ${fromNetwork.join(', ')}`);
    await page.setOfflineMode(false);
  });

  await step('no uncaught error, console error or failed request', 5, async () => {
    check(problems.length === 0, problems.join('\n     '));
  });
  await finish();
}

main().catch(async (e) => {
  fail('setup', e);
  await finish();
});
