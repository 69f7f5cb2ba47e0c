// A whole level's walk in the browser build against the native game: the same scenario (the
// level's winning layout, then the walk to the end) through hexharbor-script and through the page
// (?script=), whose event lines must agree exactly, frames and boats' free places included.
//   node tests/web/nav_game.mjs SITE_DIR NATIVE_BUILD_DIR LEVEL...
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

const puppeteer = createRequire(new URL('../../web/package.json', import.meta.url))('puppeteer-core');
const repo = path.resolve(new URL('../..', import.meta.url).pathname);
const [siteArg, nativeArg, ...levels] = process.argv.slice(2);
const site = path.resolve(siteArg), native = path.resolve(nativeArg);

function scenario(level) {
  const file = path.join(repo, 'resources/LevelDatas', `LevelData_${level}.json`);
  const solved = JSON.parse(execFileSync(path.join(native, 'hexharbor-levels'), ['solve', '--json', file],
                                         { encoding: 'utf8' })).levels[0].solution;
  if (!solved || !solved.complete) throw new Error(`level ${level} has no winning layout`);
  const lines = [`set LevelDataCount ${level}`, `set ShowingLevelDataCount ${level}`, 'start', 'click Play', 'wait 1'];
  for (const { ring, tile } of solved.layout) lines.push(`throw ${ring} ${tile}`);
  for (let i = 0; i < 30; ++i) lines.push('frames 30', 'dump');
  return lines.join('\n') + '\n';
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
                '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json' };
const scripts = new Map();
const server = createServer(async (req, res) => {
  let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (scripts.has(name)) return res.end(scripts.get(name));
  if (name.endsWith('/')) name += 'index.html';
  const file = path.join(site, path.normalize(name));
  try {
    if (!file.startsWith(site)) throw new Error('outside');
    const body = await readFile(file);
    res.setHeader('Content-Type', types[path.extname(file)] ?? 'application/octet-stream');
    res.end(body);
  } catch {
    res.statusCode = 404;
    res.end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
let failed = false;
try {
  for (const level of levels) {
    const text = scenario(level);
    const nativeLines = execFileSync(path.join(native, 'hexharbor-script'), ['-'], { input: text, encoding: 'utf8' })
      .split('\n').filter((l) => l.startsWith('{'));
    scripts.set(`/navcheck/level${level}.txt`, text);
    const ctx = await browser.createBrowserContext();
    const page = await ctx.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    const webLines = [], problems = [];
    let done = null;
    page.on('pageerror', (e) => problems.push('page error: ' + e.message));
    page.on('console', (m) => {
      const t = m.text();
      const d = /^SCRIPT DONE (-?\d+)$/.exec(t);
      if (d) done = Number(d[1]);
      else if (t.startsWith('{')) webLines.push(t);
    });
    const t0 = Date.now();
    await page.goto(`http://127.0.0.1:${server.address().port}/?script=navcheck/level${level}.txt`);
    while (done === null && Date.now() - t0 < 180000) await new Promise((r) => setTimeout(r, 200));
    await ctx.close();
    let first = -1;
    for (let i = 0; i < Math.max(nativeLines.length, webLines.length); ++i)
      if (nativeLines[i] !== webLines[i]) { first = i; break; }
    const seconds = ((Date.now() - t0) / 1000).toFixed(1);
    const boats = nativeLines.filter((l) => JSON.parse(l).event === 'boat').length;
    if (done !== 0 || problems.length || first >= 0) {
      failed = true;
      console.log(`level ${level}: DIFFERENT (script status ${done}, ${problems.length} page errors, ` +
                  `${nativeLines.length} native and ${webLines.length} browser lines, ${seconds} s)`);
      for (const p of problems.slice(0, 5)) console.log('  ' + p);
      if (first >= 0) console.log(`  first difference, line ${first + 1}:\n  native:  ${nativeLines[first]}\n  browser: ${webLines[first]}`);
    } else {
      console.log(`level ${level}: the browser's ${webLines.length} event lines (${boats} boat events) ` +
                  `are the native ones exactly (${seconds} s)`);
    }
  }
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
}
process.exitCode = failed ? 1 : 0;
