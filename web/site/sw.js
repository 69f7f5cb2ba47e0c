// The offline copy of the game: every file of one build, served from one cache so the game starts
// without a network after the first visit.
//
// The build lists its files with their sizes and SHA-256 hashes (site-files.json, made at build
// time). A copy is made only of a whole, matching build: every listed file is fetched and checked
// against the list, and one that differs (a file cut short or half copied while a new build goes
// up, an old file beside a new list) stops the copy; the copy there is stays, and the next start
// tries again. The cache is named after the build, so a new build gets a new cache.
//
// This file does not change between builds, so the browser would never install it again: instead
// the page, once its first frame is drawn, asks for a refresh, which fetches the list again (with
// the HTTP cache revalidating it). When it names another build, its files go into a new cache, which
// is used from the next start on, and the old cache is deleted. Until then every request of a page
// is answered from one and the same cache, never half from an old build and half from a new one.
//
// A page that could not start tells the worker so: its copy is no longer trusted, requests go to
// the network first (the copy answers only when the network does not), and the next refresh
// replaces the copy even when the build is the same.
const PREFIX = 'hexharbor-';
// Holds the name of the cache in use ("in-use") and whether it failed a start ("suspect").
const POINTER = 'hexharbor-in-use';
const LIST = 'site-files.json';
// How long a request waits for the network before the copy answers, while the copy is suspect.
const NETWORK_WAIT_MS = 10000;
// Headers that describe the body as it came over the wire, not as it is stored.
const WIRE_HEADERS = ['content-encoding', 'content-length', 'transfer-encoding', 'connection', 'keep-alive'];

let inUse;  // undefined: not read yet
let suspect;

async function readPointer() {
  if (inUse !== undefined) return;
  const pointer = await caches.open(POINTER);
  const r = await pointer.match('in-use');
  inUse = r ? await r.text() : null;
  suspect = !!(await pointer.match('suspect'));
}

async function setCacheInUse(name) {
  const pointer = await caches.open(POINTER);
  await pointer.put('in-use', new Response(name));
  await pointer.delete('suspect');
  inUse = name;
  suspect = false;
}

async function setSuspect() {
  await readPointer();
  await (await caches.open(POINTER)).put('suspect', new Response('1'));
  suspect = true;
}

// One refresh at a time: the install and a page's request may come together.
let queue = Promise.resolve();
function oneAtATime(job) {
  const run = queue.then(job, job);
  queue = run.catch(() => {});
  return run;
}

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

async function refresh() {
  await readPointer();
  const scope = self.registration.scope;
  let listResponse;
  try {
    listResponse = await fetch(new URL(LIST, scope).href, { cache: 'no-cache', credentials: 'same-origin' });
  } catch (e) {
    // Offline: keep what we have.
    if (inUse) return { ok: true, cache: inUse, files: 0, changed: false, note: 'no network: the copy there is stays' };
    throw e;
  }
  if (!listResponse.ok) throw new Error(`the site has no file list (${LIST}: ${listResponse.status})`);
  let list;
  try {
    list = await listResponse.json();
  } catch {
    throw new Error(`${LIST} is not a file list (cut short?)`);
  }
  if (!list || typeof list.build !== 'string' || !/^[0-9a-f]{8,64}$/.test(list.build) || typeof list.files !== 'object' ||
      !list.files['hexharbor.wasm'] || !list.files['index.html'])
    throw new Error(`${LIST} is not a file list of the game`);
  const name = PREFIX + list.build;
  if (name === inUse && !suspect) return { ok: true, cache: name, files: 0, changed: false };

  const files = [];
  for (const [file, want] of Object.entries(list.files).sort(([a], [b]) => (a < b ? -1 : 1))) {
    const url = new URL(file, scope);
    if (url.origin !== self.location.origin || !url.href.startsWith(scope)) throw new Error(`${LIST} names ${file}, outside the site`);
    const r = await fetch(url.href, { cache: 'no-cache', credentials: 'same-origin' });
    if (!r.ok) throw new Error(`${file} could not be fetched (${r.status}); the copy there is stays`);
    const body = await r.arrayBuffer();
    const sha256 = hex(await crypto.subtle.digest('SHA-256', body));
    if (body.byteLength !== want.size || sha256 !== want.sha256)
      throw new Error(`${file} does not match the build's file list (${body.byteLength} bytes, ${want.size} listed): ` +
                      'a build being copied? The copy there is stays');
    const headers = new Headers(r.headers);
    for (const h of WIRE_HEADERS) headers.delete(h);
    files.push({ url: url.href, headers, body });
    // The page itself is also asked for by the folder's address.
    if (file === 'index.html') files.push({ url: scope, headers, body });
  }

  // Built beside the one in use, which serves until the pointer moves.
  await caches.delete(name);
  const cache = await caches.open(name);
  await Promise.all(files.map((f) => cache.put(f.url, new Response(f.body, { status: 200, headers: f.headers }))));
  await setCacheInUse(name);
  for (const key of await caches.keys())
    if (key.startsWith(PREFIX) && key !== name && key !== POINTER) await caches.delete(key);
  return { ok: true, cache: name, files: files.length, changed: true };
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    oneAtATime(refresh)
      .catch((e) => console.warn('Hex Harbor offline copy: ' + e.message))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('message', (event) => {
  const port = event.ports[0];
  const kind = event.data && event.data.kind;
  if (!port) return;
  // "files": what pages of earlier builds send for the same.
  if (kind === 'refresh' || kind === 'files') {
    event.waitUntil(
      oneAtATime(refresh).then(
        (answer) => port.postMessage(answer),
        (e) => port.postMessage({ ok: false, error: e.message }),
      ),
    );
  } else if (kind === 'broken') {
    event.waitUntil(
      oneAtATime(setSuspect).then(
        () => port.postMessage({ ok: true }),
        (e) => port.postMessage({ ok: false, error: e.message }),
      ),
    );
  }
});

async function fromNetworkFirst(req, cache) {
  let timer;
  const copy = () => (cache ? cache.match(req, { ignoreSearch: req.mode === 'navigate', ignoreVary: true }) : null);
  try {
    const r = await Promise.race([
      fetch(req),
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error('the network is slow')), NETWORK_WAIT_MS);
      }),
    ]);
    if (r.ok) return r;
    return (await copy()) || r;
  } catch (e) {
    const hit = await copy();
    if (hit) return hit;
    throw e;
  } finally {
    clearTimeout(timer);
  }
}

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      await readPointer();
      const cache = inUse ? await caches.open(inUse) : null;
      if (suspect) return fromNetworkFirst(req, cache);
      if (cache) {
        // A page opened with a query (?script=...) is still the page.
        const hit = await cache.match(req, { ignoreSearch: req.mode === 'navigate', ignoreVary: true });
        if (hit) return hit;
      }
      return fetch(req);
    })(),
  );
});
