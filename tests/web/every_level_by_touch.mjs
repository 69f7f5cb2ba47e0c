#!/usr/bin/env node
// A long check outside CI: a fresh player plays every level file by touch in headless Chromium at
// phone size, from level 1 (the tutorial) through Next level to the last file, each with its
// winning layout from the level solver, and must reach the win screen of each.
//
//   bash scripts/play-web.sh --build-only && cmake --build --preset release
//   node tests/web/every_level_by_touch.mjs [--levels 25] [--ratio 1]
//
// Prints one line per level (PASS/FAIL, seconds, coins) and exits 1 on the first level not won.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { SCREEN, dragRing, gameState, launchBrowser, settle, solveLevel, touchButton, waitReady, waitScreen } from
  './browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const levels = Number(option('--levels', '25'));
// The software renderer fills every pixel on the CPU: ratio 1 keeps a frame short enough that the
// game runs near real time.
const ratio = Number(option('--ratio', '1'));
const site = path.resolve(repo, 'build/web/site');
const native = path.resolve(repo, 'build/release');

const { startServer } = await import(path.join(repo, 'web/serve.mjs'));
const server = await startServer({ root: site, port: 0 });
const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'hexharbor-every-level-'));
const browser = await launchBrowser(repo, profileDir);
let failed = false;
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  await page.goto(server.url, { waitUntil: 'load' });
  await waitReady(page);
  await touchButton(page, 'Play');
  await waitScreen(page, SCREEN.placing, 15);
  for (let level = 1; level <= levels; ++level) {
    const t0 = Date.now();
    const state = await gameState(page);
    const solved = solveLevel(repo, native, level);
    try {
      if (state.level !== level) throw new Error(`the game is on level ${state.level}`);
      await settle(page, 1.2);
      for (const [ring, tile] of solved.layout) await dragRing(page, ring, tile);
      await waitScreen(page, SCREEN.won, 240);
    } catch (e) {
      console.log(`FAIL level ${level}: ${e.message} (screen ${(await gameState(page)).screen})`);
      await page.screenshot({ path: path.join(os.tmpdir(), `hexharbor-level-${level}-failed.png`) });
      failed = true;
      break;
    }
    const after = await gameState(page);
    console.log(`PASS level ${level} in ${((Date.now() - t0) / 1000).toFixed(1)} s, ${after.coins} coins`);
    if (level < levels) {
      await touchButton(page, 'NextLevel');
      await waitScreen(page, SCREEN.placing, 15);
    }
  }
  if (errors.length) {
    console.log(`FAIL uncaught errors: ${errors.join('; ')}`);
    failed = true;
  }
} finally {
  await browser.close().catch(() => {});
  await server.close().catch(() => {});
  fs.rmSync(profileDir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
