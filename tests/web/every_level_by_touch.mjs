#!/usr/bin/env node
// A long check outside CI: a fresh player plays every level file by touch in headless Chromium at
// phone size, from level 1 (the tutorial) through Next level to the last file, each with its
// winning layout from the level solver, and must reach the win screen of each with the coins the
// native game awards for the same layout.
//
//   bash scripts/play-web.sh --build-only && cmake --build --preset release
//   node tests/web/every_level_by_touch.mjs [--from 1] [--levels 25] [--ratio 1] [--site build/web/site]
//        [--native build/release]
//
// --from N starts a fresh player at level N (the stored progress is set before the page loads).
// Prints one line per level (PASS/FAIL, seconds, coins won and the native game's), stops at the
// first level not won and exits 1 when a level was not won or won with other coins. The timeouts are generous: a busy machine
// makes it slower, not failed.
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { SCREEN, buildPaths, commandOption, dragRing, gameState, newPageAt, openGame, phoneViewport, settle, solveLevel,
         startAtLevel, startSession, touchButton, waitScreen } from './browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const levels = Number(commandOption('--levels', '25'));
const first = Number(commandOption('--from', '1'));
// The software renderer fills every pixel on the CPU: ratio 1 keeps a frame short enough that the
// game runs near real time.
const ratio = Number(commandOption('--ratio', '1'));
const { site, native } = buildPaths(repo);

// How many of the page's frames since the last call were longer than the longest step the game
// takes (0.1 s): the game then runs slower than the clock, in long steps.
async function longFrames(page) {
  return page.evaluate(() => {
    const w = window;
    if (!w.hexHarborFrames) {
      w.hexHarborFrames = { frames: 0, long: 0, last: 0 };
      const tick = (t) => {
        const f = w.hexHarborFrames;
        if (f.last) {
          ++f.frames;
          if (t - f.last > 100) ++f.long;
        }
        f.last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }
    const { frames, long } = w.hexHarborFrames;
    w.hexHarborFrames.frames = 0;
    w.hexHarborFrames.long = 0;
    return frames ? `${long} of ${frames} frames over 0.1 s` : 'no frames';
  });
}

// The coins the native game awards for the same layout, thrown by its scenario driver.
function nativeCoins(level, layout) {
  const lines = [`set LevelDataCount ${level}`, `set ShowingLevelDataCount ${level}`, 'start', 'dump', 'click Play', 'frames 10'];
  for (const [ring, tile] of layout) lines.push(`throw ${ring} ${tile}`, 'frames 5');
  lines.push('wait 40', 'dump');
  const out = execFileSync(path.join(native, 'hexharbor-script'), ['-'], { input: lines.join('\n') + '\n', encoding: 'utf8' });
  const states = out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l)).filter((e) => e.event === 'state');
  const last = states[states.length - 1];
  return states.length >= 2 && last.screen === SCREEN.won ? last.coins - states[0].coins : null;
}

const session = await startSession(repo, site, { name: 'every-level' });
let failed = false;
try {
  const page = await newPageAt(session.browser, phoneViewport(390, 844, ratio));
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.setDefaultTimeout(120000);
  // The check never reloads the page, so the stored level only matters for the first load.
  if (first > 1) await startAtLevel(page, first);
  await openGame(page, session.url, { loadSeconds: 120, readySeconds: 180 });
  await touchButton(page, 'Play');
  await waitScreen(page, SCREEN.placing, 60);
  for (let level = first; level <= levels; ++level) {
    const t0 = Date.now();
    const state = await gameState(page);
    await longFrames(page);
    let added = null;
    const solved = solveLevel(repo, native, level);
    const expected = nativeCoins(level, solved.layout);
    let after = null;
    try {
      if (state.level !== level) throw new Error(`the game is on level ${state.level}`);
      if (expected === null) throw new Error('the native game does not win with this layout');
      await settle(page, 1.2);
      for (const [ring, tile] of solved.layout) await dragRing(page, ring, tile, { seconds: 120 });
      await waitScreen(page, SCREEN.won, 480);
      after = await gameState(page);
      added = after.coins - state.coins;
    } catch (e) {
      console.log(`FAIL level ${level}: ${e.message} (screen ${(await gameState(page)).screen})`);
      await page.screenshot({ path: path.join(os.tmpdir(), `hexharbor-level-${level}-failed.png`) });
      failed = true;
      break;
    }
    const took = `${((Date.now() - t0) / 1000).toFixed(1)} s (${await longFrames(page)})`;
    // Won with other coins than the native game: a fault, but the next level can still be played.
    if (added === expected) console.log(`PASS level ${level} in ${took}, ${added} coins won (native ${expected}), ${after.coins} in all`);
    else {
      console.log(`FAIL level ${level} won in ${took} with ${added} coins, the native game awards ${expected}`);
      await page.screenshot({ path: path.join(os.tmpdir(), `hexharbor-level-${level}-coins.png`) });
      failed = true;
    }
    if (level < levels) {
      await touchButton(page, 'NextLevel');
      await waitScreen(page, SCREEN.placing, 60);
    }
  }
  if (errors.length) {
    console.log(`FAIL uncaught errors: ${errors.join('; ')}`);
    failed = true;
  }
} finally {
  await session.close();
}
process.exit(failed ? 1 : 0);
