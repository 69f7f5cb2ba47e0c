#!/usr/bin/env node
// Where the browser build's start goes, in headless Chromium on the software renderer (a measurement,
// asserts nothing): for each run with an empty cache, when the page's files arrived, when each phase
// of the page began and when each step of the game module's start ended, all in ms from navigation.
// With --trace FILE it also writes Chromium's performance trace of the last run (open it in the
// browser's performance panel). The emulated phone of bench/web_figures.mjs: --cpu 4 slows the CPU
// through the DevTools protocol, --network 'Fast 4G' (or 'Slow 4G') throttles the network with
// puppeteer's predefined conditions; --offline times a reload from the offline copy instead.
//
//   node bench/web_startup.mjs [--site build/web/site] [--runs 3] [--ratio 2] [--cpu 1]
//        [--network NAME] [--offline] [--trace FILE]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import { buildPaths, commandFlag, commandOption, newPageAt, phoneViewport, startSession, waitReady } from '../tests/web/browser_helpers.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const { site } = buildPaths(repo);
const runs = Number(commandOption('--runs', '3'));
const ratio = Number(commandOption('--ratio', '2'));
const traceOut = commandOption('--trace', null);
const cpuRate = Number(commandOption('--cpu', '1'));
const network = commandOption('--network', null);
const offline = commandFlag('--offline');
const { PredefinedNetworkConditions } = createRequire(path.join(repo, 'web/package.json'))('puppeteer-core');
if (network && !PredefinedNetworkConditions[network])
  throw new Error(`no network condition "${network}" (${Object.keys(PredefinedNetworkConditions).join(', ')})`);

async function once(browser, url, trace) {
  const ctx = await browser.createBrowserContext();
  const page = await newPageAt(ctx, phoneViewport(390, 844, ratio));
  if (offline) {
    // The first visit makes the copy; the timed start is the reload the service worker serves.
    await page.goto(url, { waitUntil: 'load' });
    await waitReady(page, 120);
    await page.waitForFunction(() => window.hexHarborPage.offlineReady === true, { timeout: 120000 });
  } else {
    await page.setCacheEnabled(false);
  }
  if (cpuRate > 1) await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: cpuRate });
  if (network) await page.emulateNetworkConditions(PredefinedNetworkConditions[network]);
  if (trace) await page.tracing.start({ path: trace, screenshots: false, categories: ['devtools.timeline', 'v8', 'v8.wasm', 'disabled-by-default-v8.wasm.detailed', 'gpu', 'disabled-by-default-gpu.service', 'toplevel', 'blink', 'loading'] });
  if (offline) await page.reload({ waitUntil: 'load' });
  else await page.goto(url, { waitUntil: 'load', timeout: 180000 });
  await waitReady(page, 180);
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
  // The server compresses each file on its first request (seconds for a module): done before the runs.
  const listed = JSON.parse(fs.readFileSync(path.join(site, 'site-files.json'), 'utf8')).files;
  for (const encoding of ['br', 'gzip'])
    await Promise.all(Object.keys(listed).map((f) => fetch(new URL(f, session.url), { headers: { 'accept-encoding': encoding } }).then((r) => r.arrayBuffer())));
  try {
    const firsts = [];
    for (let i = 0; i < runs; ++i) {
      const r = await once(session.browser, session.url, traceOut && i === runs - 1 ? traceOut : null);
      const steps = Object.entries({ ...r.page, ...(r.module || {}) }).sort((a, b) => a[1] - b[1]);
      console.log(`run ${i + 1}: first frame ${r.first.toFixed(0)} ms (load ${os.loadavg()[0].toFixed(1)})`);
      firsts.push(r.first);
      for (const [name, [start, end]] of Object.entries(r.files)) console.log(`  file ${name.padEnd(36)} ${start}..${end}`);
      let before = 0;
      for (const [name, t] of steps) {
        console.log(`  ${name.padEnd(41)} ${t.toFixed(0).padStart(5)}  (+${(t - before).toFixed(0)})`);
        before = t;
      }
    }
    const sorted = [...firsts].sort((a, b) => a - b);
    console.log(`first frame: median ${sorted[(sorted.length - 1) >> 1].toFixed(0)} ms of [${firsts.map((x) => x.toFixed(0)).join(', ')}]`);
  } finally {
    await session.close();
  }
}

main().catch((e) => {
  console.error(`web_startup: ${e.stack || e}`);
  process.exit(1);
});
