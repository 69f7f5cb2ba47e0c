// Runs the browser build of nav_walk (built by nav_check.sh) in headless Chromium, on a page that
// loads the navigation module the way the game's page does (nav/loader.js, no bundler, no import
// map), and prints what it printed: node nav_browser.mjs OUT_DIR row,column...
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

// The browser driver is pinned with the site's packages in web/.
const puppeteer = createRequire(new URL('../../web/package.json', import.meta.url))('puppeteer-core');

const [out, ...tiles] = process.argv.slice(2);
const root = path.resolve(out);
const types = { '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
                '.html': 'text/html' };
const page = `<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,"><script type="module">
  import { loadNavigation } from './nav/loader.js';
  await loadNavigation();
  const s = document.createElement('script');
  s.src = 'nav_walk_browser.js';
  s.onload = () => createNavWalk({ arguments: ${JSON.stringify(tiles)}, print: (l) => console.log(l),
    printErr: (l) => console.error(l), onExit: (c) => console.log('EXIT ' + c) });
  document.head.append(s);
</script>`;
const server = createServer(async (req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  if (name === '/') return res.end(page);
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root)) { res.statusCode = 403; return res.end(); }
  try {
    const body = await readFile(file);
    res.setHeader('Content-Type', types[path.extname(file)] ?? 'application/octet-stream');
    res.end(body);
  } catch {
    res.statusCode = 404;
    res.end();
  }
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
                                         args: ['--no-sandbox'] });
const problems = [];
let code = 1;
try {
  const tab = await browser.newPage();
  tab.on('pageerror', (e) => problems.push('page error: ' + e.message));
  tab.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
  tab.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()}: ${r.url()}`); });
  const done = new Promise((resolve) => {
    tab.on('console', (m) => {
      const text = m.text();
      if (text.startsWith('EXIT ')) { code = Number(text.slice(5)); resolve(); }
      else if (m.type() === 'error' || m.type() === 'warn' || m.type() === 'warning') problems.push(text);
      else process.stdout.write(text + '\n');
    });
  });
  await tab.goto(`http://127.0.0.1:${server.address().port}/`);
  let timer;
  const late = new Promise((_, no) => { timer = setTimeout(() => no(new Error('no exit in 60 s')), 60000); });
  await Promise.race([done, late]).finally(() => clearTimeout(timer));
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
}
for (const p of problems) process.stderr.write(p + '\n');
process.exitCode = problems.length ? 1 : code;
