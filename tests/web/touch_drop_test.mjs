#!/usr/bin/env node
// The ring lands where it is seen, by touch on two phone sizes and by mouse on a desktop window:
// for every ground tile of a level with four rows, a ring is steered until it is drawn over the
// middle of that tile's top; the ring and the lit tile must then lie clear of the fingertip (a
// 44 x 44 CSS px square just below the touch point), that tile alone is lit, a still finger keeps
// it lit while the camera sinks, and the release puts the ring on it. Then a tap on the middle of
// each placed tile's drawn top gives back that tile's ring and leaves the others where they are.
// Points and shapes come from the page's read-only test hook (window.hexHarbor), as drawn.
//
//   node tests/web/touch_drop_test.mjs [--site build/web/site] [--native build/release] [--timeout SECONDS]
//
// Prints PASS or FAIL per step; exits 1 on the first failure. Run by scripts/test-web.sh.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { DESKTOP, SCREEN, buildPaths, check, commandOption, frames, newPageAt, openGame, phoneViewport, point, screenshot,
         settle, solveLevel, startAtLevel, startSession, stepRunner, touchButton, touchTap, waitScreen } from
  './browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { site, native, screens } = buildPaths(repo);
const capSeconds = Number(commandOption('--timeout', '300'));

// Level 3: ten ground tiles over four rows, three rings.
const LEVEL = 3;
// The fingertip: a square of 44 CSS px just below the touch point.
const FINGER = 44;

const hook = (page, kind, arg) => page.evaluate((k, a) => window.hexHarbor[k](a), kind, arg);

// Whether a convex polygon and an axis-aligned box share any point (separating axes).
function polygonMeetsBox(corners, box) {
  const rect = [{ x: box.left, y: box.top }, { x: box.right, y: box.top }, { x: box.right, y: box.bottom },
                { x: box.left, y: box.bottom }];
  const axes = [{ x: 1, y: 0 }, { x: 0, y: 1 }];
  for (let i = 0; i < corners.length; ++i) {
    const a = corners[i];
    const b = corners[(i + 1) % corners.length];
    axes.push({ x: b.y - a.y, y: a.x - b.x });
  }
  for (const n of axes) {
    const span = (pts) => pts.map((p) => p.x * n.x + p.y * n.y);
    const p = span(corners);
    const r = span(rect);
    if (Math.max(...p) < Math.min(...r) || Math.max(...r) < Math.min(...p)) return false;
  }
  return true;
}
const boxesMeet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// A pointer on the page: one finger, or the mouse.
function pointer(page, touch) {
  let finger = null;
  return {
    async down(x, y) {
      if (touch) finger = await page.touchscreen.touchStart(x, y);
      else {
        await page.mouse.move(x, y);
        await page.mouse.down();
      }
    },
    async move(x, y) {
      if (touch) await finger.move(x, y);
      else await page.mouse.move(x, y);
    },
    async up() {
      if (touch) await finger.end();
      else await page.mouse.up();
    },
  };
}

// Steers ring `ring` until it is drawn over the middle of tile `tile`'s top and the game has it over
// that tile; checks what the player sees there, then lets go. Returns the pointer's last point.
async function dropOn(page, touch, ring, tile, { still = false, shot = null } = {}) {
  const from = await point(page, 'ringScreenPoint', ring);
  check(from.shown, `ring ${ring} is not shown`);
  const to = await point(page, 'tileScreenPoint', tile);
  const p = pointer(page, touch);
  const view = page.viewport();
  await p.down(from.x, from.y);
  await frames(page, 2);
  // The ring is drawn where the pointer puts it (under a finger, beyond it): move by what is left.
  let fx = from.x;
  let fy = from.y;
  const first = await hook(page, 'ringScreenPoint', ring);
  fx += to.x - first.x;
  fy += to.y - first.y;
  let at = null;
  let now = null;
  for (let i = 0; ; ++i) {
    fx = Math.min(Math.max(Math.round(fx), 1), view.width - 1);
    fy = Math.min(Math.max(Math.round(fy), 1), view.height - 1);
    await p.move(fx, fy);
    await frames(page, 2);
    [at, now] = await page.evaluate((r, t) => [window.hexHarbor.ringScreenPoint(r), window.hexHarbor.tileScreenPoint(t)], ring, tile);
    check(at.held, `ring ${ring} is not held`);
    const dx = now.x - at.x;
    const dy = now.y - at.y;
    if (Math.hypot(dx, dy) < 2.5 && at.over === tile) break;
    check(i < 30, `ring ${ring} is drawn ${Math.hypot(dx, dy).toFixed(1)} px from tile ${tile}'s middle, over tile ${at.over}`);
    fx += dx;
    fy += dy;
  }
  // What the player sees: the lit tile is this one alone, and under a finger neither it nor the ring
  // lies under the fingertip.
  const tiles = await page.evaluate(() => Array.from({ length: 70 }, (_, t) => window.hexHarbor.tileScreenPoint(t)));
  const lit = tiles.map((s, t) => (s.lit ? t : -1)).filter((t) => t >= 0);
  const ground = [tiles[tile]];
  check(lit.length === 1 && lit[0] === tile, `tile ${tile} under the ring, but the lit tiles are ${JSON.stringify(lit)}`);
  if (touch) {
    const tip = { left: fx - FINGER / 2, right: fx + FINGER / 2, top: fy, bottom: fy + FINGER };
    check(!boxesMeet(at.box, tip), `ring ${ring} over tile ${tile} lies under the fingertip at ${fx},${fy}: ${JSON.stringify(at.box)}`);
    check(!polygonMeetsBox(ground[0].corners, tip), `lit tile ${tile} lies under the fingertip at ${fx},${fy}`);
  }
  if (shot) await screenshot(page, screens, shot);
  if (still) {
    // The camera sinks with the water while the finger stays: the ring stays over the same tile.
    await settle(page, 1.5);
    const later = await hook(page, 'ringScreenPoint', ring);
    check(later.held && later.over === tile, `after 1.5 s with a still finger ring ${ring} is over tile ${later.over}, not ${tile}`);
  }
  await p.up();
  await frames(page, 4);
  const landed = await hook(page, 'tileScreenPoint', tile);
  check(landed.ring === ring, `ring ${ring} let go over tile ${tile} is not on it (the tile holds ${landed.ring})`);
}

// Every ground tile of the level in turn, by touch or mouse: rings are placed on a few tiles at a
// time (never all, so the level is not decided), then each placed tile is tapped on the middle of
// its drawn top and must give back its own ring.
async function everyTile(page, touch, solved, label) {
  const counts = solved.counts;
  const rings = Object.keys(counts).map(Number);
  const placed = new Map();  // tile -> ring
  const tapBack = async () => {
    for (const [tile, ring] of placed) {
      const s = await point(page, 'tileScreenPoint', tile);
      if (touch) await touchTap(page, s.x, s.y);
      else {
        await page.mouse.click(s.x, s.y, { delay: 40 });
        await frames(page, 2);
      }
      await frames(page, 2);
      const after = await hook(page, 'tileScreenPoint', tile);
      check(after.ring === -1, `${label}: a tap on the middle of tile ${tile} left ring ${after.ring} on it`);
      check((await hook(page, 'ringScreenPoint', ring)).shown, `${label}: ring ${ring} is not back after the tap on tile ${tile}`);
      placed.delete(tile);
      for (const [other, r] of placed) {
        const o = await hook(page, 'tileScreenPoint', other);
        check(o.ring === r, `${label}: the tap on tile ${tile} took ring ${r} from tile ${other}`);
      }
    }
  };
  let stillChecks = 0;
  for (const tile of solved.ground) {
    const fits = (r) => counts[r] <= solved.capacity[tile] && ![...placed.values()].includes(r);
    if (placed.size >= rings.length - 1 || !rings.some(fits)) await tapBack();
    const ring = rings.find(fits);
    check(ring !== undefined, `${label}: no ring fits tile ${tile}`);
    const still = touch && stillChecks++ < 2;
    const view = page.viewport();
    const shot = still && stillChecks === 2 ? `drop-held-${view.width}x${view.height}.png` : null;
    await dropOn(page, touch, ring, tile, { still, shot });
    placed.set(tile, ring);
  }
  await tapBack();
}

// The game loaded in `page` on the stored level LEVEL.
async function openLevel(page, url) {
  page.setDefaultTimeout(60000);
  await startAtLevel(page, LEVEL);
  await openGame(page, url, { loadSeconds: 120, readySeconds: 180 });
}

const { step, fail, summary } = stepRunner();
let session = null;
try {
  session = await startSession(repo, site, { name: 'drop', capSeconds, what: 'the drop test' });
  const { browser, url } = session;
  fs.mkdirSync(screens, { recursive: true });
  const solved = solveLevel(repo, native, LEVEL);
  check(new Set(solved.ground.map((t) => Math.floor(t / 7))).size >= 4, `level ${LEVEL} has fewer than four rows`);
  const sizes = [
    { label: 'touch at 390 x 844', touch: true, viewport: phoneViewport(390, 844, 1) },
    { label: 'touch at 360 x 640', touch: true, viewport: phoneViewport(360, 640, 1) },
    { label: 'mouse at 1280 x 720', touch: false, viewport: DESKTOP },
  ];
  for (const { label, touch, viewport } of sizes) {
    await step(`every tile of level ${LEVEL} by ${label}`, 0, async () => {
      const page = await newPageAt(browser, viewport);
      const errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      try {
        await openLevel(page, url);
        if (touch) await touchButton(page, 'Play');
        else {
          const play = await point(page, 'buttonScreenPoint', 'Play');
          await page.mouse.click(play.x, play.y, { delay: 40 });
        }
        await waitScreen(page, SCREEN.placing, 60);
        await settle(page, 0.5);
        const size = await page.evaluate(() => {
          const r = document.getElementById('canvas').getBoundingClientRect();
          return { w: Math.round(r.width), h: Math.round(r.height) };
        });
        check(size.w === viewport.width && size.h === viewport.height, `the canvas is ${size.w} x ${size.h}, not the page`);
        await everyTile(page, touch, solved, label);
        check((await hook(page, 'screen')) === SCREEN.placing, `${label}: the level left the placing screen`);
        check(!errors.length, `uncaught errors: ${errors.join('; ')}`);
      } catch (e) {
        await screenshot(page, screens, `drop-failed-${viewport.width}x${viewport.height}.png`).catch(() => {});
        throw e;
      } finally {
        await page.close().catch(() => {});
      }
    });
  }
  // A phone held sideways: the "turn your phone" screen covers the game, which waits behind it (its
  // water does not rise); upright again, the game is there. A wide desktop window keeps the game.
  await step('a phone held sideways waits behind the turn screen; a wide desktop window does not', 0, async () => {
    const page = await newPageAt(browser, phoneViewport(390, 844, 1));
    try {
      await openLevel(page, url);
      await touchButton(page, 'Play');
      await waitScreen(page, SCREEN.placing, 60);
      await page.setViewport(phoneViewport(844, 390, 1));
      await settle(page, 0.5);
      const turned = await page.evaluate(() => [window.hexHarborPage.turned,
                                                getComputedStyle(document.getElementById('turn')).display]);
      check(turned[0] === true && turned[1] !== 'none', `sideways, the turn screen is ${JSON.stringify(turned)}`);
      await screenshot(page, screens, 'turn-844x390.png');
      const before = await page.evaluate(() => window.hexHarbor.state());
      await settle(page, 1.5);
      check((await hook(page, 'screen')) !== SCREEN.placing, 'sideways, the game goes on placing instead of pausing');
      await page.setViewport(phoneViewport(390, 844, 1));
      await settle(page, 0.5);
      check(!(await page.evaluate(() => window.hexHarborPage.turned)), 'upright again, the turn screen stays');
      check((await page.evaluate(() => window.hexHarbor.state())).level === before.level, 'the level changed');
      await page.setViewport({ width: 1280, height: 500, deviceScaleFactor: 1 });
      await settle(page, 0.5);
      check(!(await page.evaluate(() => window.hexHarborPage.turned)), 'a wide desktop window gets the turn screen');
    } finally {
      await page.close().catch(() => {});
    }
  });
} catch (e) {
  fail('the drop test could not run', e);
} finally {
  await session?.close();
}
process.exit(summary('drop test'));
