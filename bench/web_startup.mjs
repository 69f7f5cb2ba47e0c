#!/usr/bin/env node
// Where the browser build's start goes, in headless Chromium on the software renderer (a measurement,
// asserts nothing): for each run with an empty cache, when the page's files arrived, when each phase
// of the page began and when each step of the game module's start ended, all in ms from navigation.
// With --trace FILE it also writes Chromium's performance trace of the last run (open it in the
// browser's performance panel).
//
//   node bench/web_startup.mjs [--site build/web/site] [--runs 3] [--ratio 2] [--trace FILE]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { commandOption, launchBrowser, waitReady } from '../tests/web/browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.resolve(repo, commandOption('--site', 'build/web/site'));
const runs = Number(commandOption('--runs', '3'));
const ratio = Number(commandOption('--ratio', '2'));
const traceOut = commandOption('--trace', null);

async function once(browser, url, trace) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setCacheEnabled(false);
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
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
  const { startServer } = await import(path.join(repo, 'web/serve.mjs'));
  const server = await startServer({ root: site, port: 0 });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hexharbor-startup-'));
  const browser = await launchBrowser(repo, profile);
  try {
    for (let i = 0; i < runs; ++i) {
      const r = await once(browser, server.url, traceOut && i === runs - 1 ? traceOut : null);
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
    await browser.close();
    await server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`web_startup: ${e.stack || e}`);
  process.exit(1);
});
