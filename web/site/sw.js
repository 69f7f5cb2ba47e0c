// The offline copy of the game: the page, the module, the navigation files and the icons, served
// from one cache so the game starts without a network after the first visit.
//
// The cache is named after a hash of every file it holds, so a new build gets a new cache. This
// file does not change between builds, so the browser would never install it again: instead the
// page, once its first frame is drawn, sends the list of files it loaded, and the worker fetches
// them all again through the HTTP cache (unchanged files come back as cheap 304s). When the hash
// differs, the new files go into a new cache, which is used from the next start on, and the old
// cache is deleted. Until then every request of a page is answered from one and the same cache,
// never half from an old build and half from a new one.
const PREFIX = 'hexharbor-';
// Holds one entry: the name of the cache in use.
const POINTER = 'hexharbor-in-use';
// What the page needs before it can report anything itself.
const CORE = [
  './', 'index.html', 'manifest.webmanifest', 'hexharbor.js', 'hexharbor.wasm', 'nav/loader.js',
  'nav/recast-navigation-core.mjs', 'nav/recast-navigation.wasm.js', 'nav/recast-navigation.wasm.wasm',
  'icons/icon-192.png', 'icons/icon-512.png', 'icons/favicon-32.png',
];
// Headers that describe the body as it came over the wire, not as it is stored.
const WIRE_HEADERS = ['content-encoding', 'content-length', 'transfer-encoding', 'connection', 'keep-alive'];

let inUse = null;

async function cacheInUse() {
  if (inUse) return inUse;
  const r = await (await caches.open(POINTER)).match('in-use');
  inUse = r ? await r.text() : null;
  return inUse;
}

async function setCacheInUse(name) {
  await (await caches.open(POINTER)).put('in-use', new Response(name));
  inUse = name;
}

function inScope(url) {
  const u = new URL(url, self.registration.scope);
  return u.origin === self.location.origin && u.href.startsWith(self.registration.scope) && !u.search;
}

// One refresh at a time: the install and a page's report may come together.
let queue = Promise.resolve();
function oneAtATime(job) {
  const run = queue.then(job, job);
  queue = run.catch(() => {});
  return run;
}

async function refresh(reported) {
  const before = await cacheInUse();
  const urls = new Set(CORE.map((u) => new URL(u, self.registration.scope).href));
  for (const u of reported) if (inScope(u)) urls.add(new URL(u).href);
  if (before) for (const req of await (await caches.open(before)).keys()) urls.add(req.url);

  const files = [];
  for (const url of [...urls].sort()) {
    // A network error stops the refresh (offline: keep what we have); a file the server no
    // longer has is left out of the new cache.
    let r;
    try {
      r = await fetch(url, { cache: 'no-cache', credentials: 'same-origin' });
    } catch (e) {
      if (before) return { ok: true, cache: before, files: 0, changed: false, note: 'no network: the copy there is stays' };
      throw e;
    }
    if (!r.ok) continue;
    const headers = new Headers(r.headers);
    for (const h of WIRE_HEADERS) headers.delete(h);
    files.push({ url, headers, body: await r.arrayBuffer() });
  }
  if (!files.some((f) => f.url.endsWith('/hexharbor.wasm'))) throw new Error('the server has no hexharbor.wasm');

  const enc = new TextEncoder();
  const parts = [];
  for (const f of files) parts.push(enc.encode(f.url + '\n' + f.body.byteLength + '\n'), new Uint8Array(f.body));
  const all = new Uint8Array(parts.reduce((n, p) => n + p.byteLength, 0));
  let at = 0;
  for (const p of parts) {
    all.set(p, at);
    at += p.byteLength;
  }
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', all));
  const name = PREFIX + [...digest.slice(0, 8)].map((b) => b.toString(16).padStart(2, '0')).join('');

  if (name !== before) {
    const cache = await caches.open(name);
    await Promise.all(files.map((f) => cache.put(f.url, new Response(f.body, { status: 200, headers: f.headers }))));
    await setCacheInUse(name);
    for (const key of await caches.keys())
      if (key.startsWith(PREFIX) && key !== name && key !== POINTER) await caches.delete(key);
  }
  return { ok: true, cache: name, files: files.length, changed: name !== before };
}

self.addEventListener('install', (event) => {
  event.waitUntil(
    oneAtATime(() => refresh([]))
      .catch((e) => console.warn('Hex Harbor offline copy: ' + e.message))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('message', (event) => {
  const port = event.ports[0];
  if (!port || !event.data || event.data.kind !== 'files') return;
  event.waitUntil(
    oneAtATime(() => refresh(Array.isArray(event.data.files) ? event.data.files : [])).then(
      (answer) => port.postMessage(answer),
      (e) => port.postMessage({ ok: false, error: e.message }),
    ),
  );
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const name = await cacheInUse();
      if (name) {
        const cache = await caches.open(name);
        // A page opened with a query (?script=...) is still the page.
        const hit = await cache.match(req, { ignoreSearch: req.mode === 'navigate', ignoreVary: true });
        if (hit) return hit;
      }
      return fetch(req);
    })(),
  );
});
