#!/usr/bin/env node
// Where the browser build's start goes, in headless Chromium on the software renderer (a measurement,
// asserts nothing): for each run with an empty cache, when the page's files arrived, when each phase
// of the page began and when each step of the game module's start ended, all in ms from navigation.
// With --trace FILE it also writes Chromium's performance trace of the last run (open it in the
// browser's performance panel).
//
//   node bench/web_startup.mjs [--site build/web/site] [--runs 3] [--ratio 2] [--trace FILE]
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { buildPaths, commandOption, newPageAt, phoneViewport, startSession, waitReady } from '../tests/web/browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { site } = buildPaths(repo);
const runs = Number(commandOption('--runs', '3'));
const ratio = Number(commandOption('--ratio', '2'));
const traceOut = commandOption('--trace', null);

async function once(browser, url, trace) {
  const ctx = await browser.createBrowserContext();
  const page = await newPageAt(ctx, phoneViewport(390, 844, ratio));
  await page.setCacheEnabled(false);
  if (trace) await page.tracing.start({ path: trace, screenshots: false, categories: ['devtools.timeline', 'v8', 'gpu', 'disabled-by-default-gpu.service', 'toplevel', 'blink'] });
  await page.goto(url, { waitUntil: 'load' });
  await waitReady(page, 120);
  if (trace) await page.tracing.stop();
  const seen = await page.evaluate(() => {
    const files = {};
    for (const e of performance.getEntriesByType('resource')) {
      const name = new URL(e.name).pathname;
      files[name] = [Math.round(e.startTime), Math.round(e.responseEnd)];
    }
    return { files, page: window.hexHarborPage.times, module: window.hexHarbor.startSteps, first: window.hexHarbor.firstFrameMs };
  });
  await ctx.close();
  return seen;
}

async function main() {
  const session = await startSession(repo, site, { name: 'startup' });
  try {
    for (let i = 0; i < runs; ++i) {
      const r = await once(session.browser, session.url, traceOut && i === runs - 1 ? traceOut : null);
      const steps = Object.entries({ ...r.page, ...(r.module || {}) }).sort((a, b) => a[1] - b[1]);
      console.log(`run ${i + 1}: first frame ${r.first.toFixed(0)} ms (load ${os.loadavg()[0].toFixed(1)})`);
      for (const [name, [start, end]] of Object.entries(r.files)) console.log(`  file ${name.padEnd(36)} ${start}..${end}`);
      let before = 0;
      for (const [name, t] of steps) {
        console.log(`  ${name.padEnd(41)} ${t.toFixed(0).padStart(5)}  (+${(t - before).toFixed(0)})`);
        before = t;
      }
    }
  } finally {
    await session.close();
  }
}

main().catch((e) => {
  console.error(`web_startup: ${e.stack || e}`);
  process.exit(1);
});
