#!/usr/bin/env node
// The daily puzzle in the browser. The page takes today's date from the browser's clock (set here
// to fixed days); for that day it builds the same level as the native game, whose solution (from
// the native solver, on the pack's file) wins it by touch; the day stays solved after a reload; and
// a day without a puzzle gives its message on the start screen.
//
//   node tests/web/daily_browser.mjs [--site build/web/site] [--native build/release]
//        [--screens build/web/screens] [--timeout SECONDS]
//
// Every step prints PASS or FAIL with the reason; the first failure ends the run (exit 1).
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PHONE, SCREEN, buildPaths, check, commandOption, dragRing, gameState, newPageAt, openGame, point, screenshot,
         settle, startSession, stepRunner, touchButton, waitReady, waitScreen, waitUntil } from './browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const { site, native, screens } = buildPaths(repo);
const capSeconds = Number(commandOption('--timeout', '300'));

const day = '2027-03-10';  // a Wednesday: day 69 of the pack
const dayNumber = 69;
const missingDay = '2030-06-01';

// A phone's page whose clock says it is noon of `date` where the browser is (time still runs on
// from there).
async function pageOn(context, date) {
  const page = await newPageAt(context, PHONE);
  const [y, m, d] = date.split('-').map(Number);
  await page.evaluateOnNewDocument((y, m, d) => {
    const Real = Date;
    const offset = new Real(y, m - 1, d, 12, 0, 0).getTime() - Real.now();
    class Fixed extends Real {
      constructor(...a) { if (a.length) super(...a); else super(Real.now() + offset); }
      static now() { return Real.now() + offset; }
    }
    window.Date = Fixed;
  }, y, m, d);
  page.on('pageerror', (e) => { console.log(`     page error: ${e.message}`); });
  return page;
}

// The native game's level for the day: its tiles, from the scenario driver's dump.
function nativeDay(date) {
  const script = [`today ${date}`, 'start', 'frames 2', 'click Daily', 'frames 2', 'dump'].join('\n') + '\n';
  const out = execFileSync(path.join(native, 'hexharbor-script'), ['-'], { encoding: 'utf8', input: script });
  const events = out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
  const errors = events.filter((e) => e.event === 'error');
  check(errors.length === 0, `the native run: ${errors.map((e) => e.message).join('; ')}`);
  const state = events.filter((e) => e.event === 'state').pop();
  check(state && state.daily.playing === date, `the native game does not play ${date}: ${JSON.stringify(state?.daily)}`);
  return state;
}

function solveFile(file) {
  const out = execFileSync(path.join(native, 'hexharbor-levels'), ['solve', '--json', file], { encoding: 'utf8' });
  const l = JSON.parse(out).levels[0];
  check(l.solution && l.solution.complete, `${file} has no winning layout`);
  return l.solution.layout.map((e) => [e.ring, e.tile]);
}

const { step, fail, summary } = stepRunner();
let session = null;
try {
  fs.mkdirSync(screens, { recursive: true });
  session = await startSession(repo, site, { name: 'daily', capSeconds, what: 'the daily browser check' });
  const { browser, url } = session;
  const context = await browser.createBrowserContext();

  const expected = nativeDay(day);
  const layout = solveFile(path.join(repo, 'resources/DailyLevels', `Daily_${day}.json`));
  let page = null;

  await step(`the page's clock picks ${day}, and Daily builds the native game's level of that day`, 120, async () => {
    page = await pageOn(context, day);
    await openGame(page, url);
    const state = await gameState(page);
    check(state.screen === SCREEN.start, `screen ${state.screen}`);
    check(state.daily.today === day, `the page says today is ${JSON.stringify(state.daily.today)}`);
    check((await point(page, 'buttonScreenPoint', 'Daily')).shown, 'no Daily button on the start screen');
    await screenshot(page, screens, 'phone_start_daily.png');
    await touchButton(page, 'Daily');
    await waitScreen(page, SCREEN.placing, 15);
    const playing = await gameState(page);
    check(playing.daily.playing === day && playing.daily.caption === `Day ${dayNumber}`,
          `playing ${JSON.stringify(playing.daily)}`);
    // The same level: as many rings waiting as the native game's level has (every tile object is
    // shown, used or not, so the tiles tell nothing here); the native solution winning it below
    // tells the rest.
    const rings = expected.rings.count;
    for (let r = 0; r < rings; ++r) check((await point(page, 'ringScreenPoint', r)).shown, `ring ${r} is not shown`);
    check(!(await point(page, 'ringScreenPoint', rings)).shown, `the page has more than the native ${rings} rings`);
  });

  await step(`${day} won by touch with the native solution: "Day ${dayNumber} solved, streak 1"`, 240, async () => {
    await page.bringToFront();
    await settle(page, 1.2);
    for (const [ring, tile] of layout) await dragRing(page, ring, tile);
    await waitScreen(page, SCREEN.won, 120);
    const state = await gameState(page);
    check(state.daily.result === `Day ${dayNumber} solved, streak 1`, `the win screen says ${JSON.stringify(state.daily.result)}`);
    check(state.level === 1 && state.coins > 0, `after the daily win: ${JSON.stringify(state)}`);
    await settle(page, 1);
    await screenshot(page, screens, 'phone_daily_won.png');
    await touchButton(page, 'Continue');
    await waitScreen(page, SCREEN.start, 15);
    const back = await gameState(page);
    check(back.level === 1 && back.shownLevel === 1, `the progression moved: ${JSON.stringify(back)}`);
  });

  await step('after a reload the day is still solved', 90, async () => {
    await page.reload({ waitUntil: 'load' });
    await waitReady(page);
    const state = await gameState(page);
    check(state.daily.status === "Today's daily solved, streak 1", `the start screen says ${JSON.stringify(state.daily.status)}`);
    await page.close();
  });

  await step(`${missingDay} has no puzzle: the start screen says so`, 90, async () => {
    const p = await pageOn(await browser.createBrowserContext(), missingDay);
    await openGame(p, url);
    await touchButton(p, 'Daily');
    await waitUntil(p, 'the notice', () => window.hexHarbor.state().daily.notice !== '', null, 10);
    const state = await gameState(p);
    check(state.screen === SCREEN.start, `screen ${state.screen} after Daily on a day without a puzzle`);
    check(state.daily.notice.startsWith(`There is no daily puzzle for ${missingDay}.`), `the notice: ${state.daily.notice}`);
    await screenshot(p, screens, 'phone_daily_missing.png');
    await p.close();
  });
} catch (e) {
  fail('the daily browser check could not run', e);
}
await session?.close();
process.exit(summary('daily browser check'));
