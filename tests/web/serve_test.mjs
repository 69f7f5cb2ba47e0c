// The static server of the browser build (web/serve.mjs) under files that go away or cannot be
// read while it serves: each such request gets an error status, and the server goes on serving.
//
//   node --test tests/web/serve_test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const servePath = path.join(repo, 'web/serve.mjs');

const big = randomBytes(300 * 1024);  // more than one read
let folder;

before(() => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hexharbor-serve-'));
  fs.chmodSync(folder, 0o755);
  fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>Hex Harbor</title>\n');
  fs.writeFileSync(path.join(folder, 'big.wasm'), big);
  fs.writeFileSync(path.join(folder, 'game.js'), 'console.log("hello");\n'.repeat(2000));
});

after(() => fs.rmSync(folder, { recursive: true, force: true }));

async function get(url, headers = {}) {
  const r = await fetch(url, { headers });
  return { status: r.status, body: Buffer.from(await r.arrayBuffer()), headers: r.headers };
}

// What every run checks after a failed request: the server still answers, whole.
async function stillServes(url) {
  const page = await get(url);
  assert.equal(page.status, 200);
  assert.match(page.body.toString(), /Hex Harbor/);
  const wasm = await get(url + 'big.wasm', { 'Accept-Encoding': 'identity' });
  assert.equal(wasm.status, 200);
  assert.equal(wasm.headers.get('content-type'), 'application/wasm');
  assert.ok(wasm.body.equals(big), 'big.wasm came back different');
}

test('a file removed between the look and the read fails that request alone', async () => {
  const { startServer } = await import(servePath);
  const server = await startServer({ root: folder, port: 0 });
  const promises = fs.promises;
  const realpath = promises.realpath;
  // A deploy removes the file just after the server has looked at it.
  promises.realpath = async (p, ...rest) => {
    const r = await realpath.call(promises, p, ...rest);
    if (String(p).endsWith('vanishing.js')) fs.rmSync(p, { force: true });
    return r;
  };
  try {
    for (const encoding of ['identity', 'gzip']) {
      fs.writeFileSync(path.join(folder, 'vanishing.js'), 'soon gone\n');
      const r = await get(server.url + 'vanishing.js', { 'Accept-Encoding': encoding });
      assert.equal(r.status, 404, `with ${encoding}`);
      await stillServes(server.url);
    }
    // Served as before: whole, gzipped when asked, revalidated by its tag.
    const plain = await get(server.url + 'game.js', { 'Accept-Encoding': 'identity' });
    const packed = await fetch(server.url + 'game.js', { headers: { 'Accept-Encoding': 'gzip' } });
    assert.equal(packed.headers.get('content-encoding'), 'gzip');
    assert.equal(await packed.text(), fs.readFileSync(path.join(folder, 'game.js'), 'utf8'));
    assert.equal(plain.body.toString(), fs.readFileSync(path.join(folder, 'game.js'), 'utf8'));
    const again = await get(server.url + 'game.js', { 'Accept-Encoding': 'identity', 'If-None-Match': plain.headers.get('etag') });
    assert.equal(again.status, 304);
  } finally {
    promises.realpath = realpath;
    await server.close();
  }
});

test('a file the server may not read fails that request alone', async (t) => {
  fs.writeFileSync(path.join(folder, 'secret.wasm'), randomBytes(100 * 1024));
  fs.writeFileSync(path.join(folder, 'secret.txt'), 'closed\n');
  fs.chmodSync(path.join(folder, 'secret.wasm'), 0o000);
  fs.chmodSync(path.join(folder, 'secret.txt'), 0o000);
  // File modes do not stop root: then the server runs as "nobody".
  const asRoot = process.getuid?.() === 0;
  const child = spawn(process.execPath, ['--input-type=module', '-e',
    `const { startServer } = await import(${JSON.stringify(servePath)});
     const s = await startServer({ root: ${JSON.stringify(folder)}, port: 0 });
     console.log('URL ' + s.url);`],
  { stdio: ['ignore', 'pipe', 'pipe'], ...(asRoot ? { uid: 65534, gid: 65534 } : {}) });
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  t.after(() => child.kill());
  let timer;
  const url = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /URL (\S+)/.exec(out);
      if (m) resolve(m[1]);
    });
    child.on('exit', (code) => reject(new Error(`the server exited (${code}): ${err}`)));
    timer = setTimeout(() => reject(new Error('the server did not start within 10 s')), 10000);
  }).finally(() => clearTimeout(timer));
  for (const [name, encoding] of [['secret.wasm', 'identity'], ['secret.txt', 'gzip'], ['secret.txt', 'identity']]) {
    const r = await get(url + name, { 'Accept-Encoding': encoding });
    assert.equal(r.status, 403, `${name} with ${encoding}`);
    assert.equal(child.exitCode, null, `the server died: ${err}`);
    await stillServes(url);
  }
  assert.match(err, /secret/);
});
