// The browser test's checks of what a browser does to a game that a desktop window never does: two
// tabs of it on one storage, storage that reads back wrong or not at all, the drawing context taken
// away, and an offline copy made while a new build is being copied up. Each check is one step of
// tests/web/browser_test.mjs with pages of its own on an origin of its own (the site served on
// another port), so its storage and offline copy are its own and the player's run there is not
// touched. The pages are tabs beside the player's, so only the one in front draws.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { SCREEN, check, dragRing, frames, gameState, settle, touchButton, waitReady, waitScreen, waitUntil } from './browser_helpers.mjs';

const RECORD = 'hexharbor-settings';

// Touches the middle of a page element (the message's button), as a finger would.
async function touchElement(page, selector) {
  const handle = await page.$(selector);
  const box = handle && (await handle.boundingBox());
  check(box && box.width > 0, `${selector} is not shown`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

async function touchAndLoad(page, selector) {
  await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 60000 }), touchElement(page, selector)]);
}

const messageText = (page) => page.evaluate(() => document.getElementById('message').innerText);
const phaseOf = (page) => page.evaluate(() => window.hexHarborPage.phase);
const storedRecord = (page) => page.evaluate((key) => localStorage.getItem(key), RECORD);

// Stored settings as a player of this version has them.
function recordText(values) {
  return JSON.stringify({ format: 1, values });
}

// `env`: { browser, site, phone, screens, startServer, writeSiteFileList, checkIslandDrawn, levels }.
// Returns the steps as [name, seconds, fn].
export function reliabilitySteps(env) {
  const { browser, phone, screens } = env;
  // The site on a port of its own for `fn(url, newPage)`; its pages are closed after it.
  const onOwnOrigin = async (fn) => {
    const server = await env.startServer({ root: env.site, port: 0 });
    const pages = [];
    // Only the page in front gets frames: every page is brought there before it is used.
    const newPage = async () => {
      const p = await browser.newPage();
      pages.push(p);
      await p.setViewport(phone);
      await p.bringToFront();
      return p;
    };
    try {
      await fn(server.url, newPage);
    } finally {
      for (const p of pages) await p.close().catch(() => {});
      await server.close();
    }
  };
  // A page of the origin that does not start the game, to set its storage up.
  const seed = async (p, url, fn, arg) => {
    await p.goto(url + 'site-files.json');
    await p.evaluate(fn, arg);
  };
  const shot = (p, name) => p.screenshot({ path: path.join(screens, name) }).then(() => path.join(screens, name));

  return [
    ['two tabs: the one that read older progress never writes over the other and says so', 90, () => onOwnOrigin(async (url, newPage) => {
      const first = await newPage();
      await seed(first, url, (v) => {
        localStorage.clear();
        localStorage.setItem('hexharbor-settings', v);
      }, recordText({ LevelDataCount: 3, ShowingLevelDataCount: 3, CoinCount: 40 }));
      await first.goto(url);
      await waitReady(first);
      const second = await newPage();
      await second.goto(url);
      await waitReady(second);
      const before = await storedRecord(second);
      // The second tab stores a setting, by touch.
      await touchButton(second, 'Settings');
      await waitScreen(second, 2, 10);
      await touchButton(second, 'Sound');
      await waitUntil(second, 'the sound setting stored', ([b, key]) => localStorage.getItem(key) !== b, [before, RECORD], 10);
      const stored = await storedRecord(second);
      check(JSON.parse(stored).values.LevelDataCount === 3, `the second tab stored ${stored}`);
      // The first hears of it, stops and says so; its frames and its leaving write nothing.
      await first.bringToFront();
      await waitUntil(first, 'the other-tab message', () => window.hexHarborPage.phase === 'outdated', null, 15);
      const text = await messageText(first);
      check(/another tab/i.test(text) && /reload/i.test(text), `the first tab says: ${text}`);
      await frames(first, 10);
      await second.bringToFront();
      await frames(second, 5);
      check((await storedRecord(second)) === stored, `the first tab wrote over the second: ${await storedRecord(second)}`);
      await first.bringToFront();
      await shot(first, 'phone_two_tabs.png');
      // Its Reload goes on from what the second stored.
      await touchAndLoad(first, '#message-reload');
      await waitReady(first);
      const state = await gameState(first);
      check(state.level === 3 && state.coins === 40 && (await phaseOf(first)) === 'running', `after the reload: ${JSON.stringify(state)}`);
      check((await storedRecord(first)) === stored, 'the reload changed the stored settings');
    })],

    ['storage: a key with a line break sets no other, storage that cannot be read is never written', 90, () => onOwnOrigin(async (url, newPage) => {
      const p = await newPage();
      // A key of ours holding a line break, as another script of the origin could leave it.
      await seed(p, url, () => {
        localStorage.clear();
        localStorage.setItem('hexharbor.Junk\nCoinCount', '999');
      });
      await p.goto(url);
      await waitReady(p);
      let state = await gameState(p);
      check(state.coins === 0 && state.level === 1, `a key with a line break set another: ${JSON.stringify(state)}`);

      // A player of an earlier version (one key a setting), on storage whose reads fail while
      // writes still land.
      await seed(p, url, () => {
        localStorage.clear();
        localStorage.setItem('hexharbor.LevelDataCount', '5');
        localStorage.setItem('hexharbor.ShowingLevelDataCount', '5');
        localStorage.setItem('hexharbor.CoinCount', '77');
      });
      const broken = await newPage();
      await broken.evaluateOnNewDocument(() => {
        const fail = () => {
          throw new DOMException('the storage cannot be read', 'UnknownError');
        };
        Storage.prototype.getItem = fail;
        Storage.prototype.key = fail;
        Object.defineProperty(Storage.prototype, 'length', { get: fail });
      });
      await broken.goto(url);
      await waitReady(broken);
      await broken.bringToFront();
      state = await gameState(broken);
      check(state.level === 1 && state.coins === 0, `unreadable storage: ${JSON.stringify(state)}`);
      await frames(broken, 10);
      await broken.close();
      const kept = await p.evaluate(() => Object.keys(localStorage).sort().map((k) => [k, localStorage.getItem(k)]));
      check(JSON.stringify(kept) === JSON.stringify([['hexharbor.CoinCount', '77'], ['hexharbor.LevelDataCount', '5'],
                                                     ['hexharbor.ShowingLevelDataCount', '5']]),
            `storage that could not be read was written: ${JSON.stringify(kept)}`);
      // Readable again: nothing was lost.
      await p.bringToFront();
      await p.goto(url);
      await waitReady(p);
      state = await gameState(p);
      check(state.level === 5 && state.shownLevel === 5 && state.coins === 77, `after reads work again: ${JSON.stringify(state)}`);
    })],

    ['the drawing context lost and given back: the game goes on; lost for good: a message and a reload', 120, () => onOwnOrigin(async (url, newPage) => {
      const p = await newPage();
      await seed(p, url, (v) => localStorage.setItem('hexharbor-settings', v),
                 recordText({ LevelDataCount: 3, ShowingLevelDataCount: 3, CoinCount: 40 }));
      await p.goto(url);
      await waitReady(p);
      await touchButton(p, 'Play');
      await waitScreen(p, SCREEN.placing, 10);
      await settle(p, 1);
      const before = await gameState(p);
      await p.evaluate(() => {
        window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
        window.loseContext.loseContext();
      });
      await waitUntil(p, 'the lost context', () => document.getElementById('canvas').getContext('webgl2').isContextLost(), null, 5);
      await settle(p, 1);
      await p.evaluate(() => window.loseContext.restoreContext());
      await waitUntil(p, 'the context back', () => !document.getElementById('canvas').getContext('webgl2').isContextLost(), null, 10);
      await settle(p, 1.5);
      const after = await gameState(p);
      check(after.screen === before.screen && after.level === before.level && after.coins === before.coins,
            `before the loss ${JSON.stringify(before)}, after ${JSON.stringify(after)}`);
      check((await phaseOf(p)) === 'running', `the page is ${await phaseOf(p)}`);
      const file = await shot(p, 'phone_context_restored.png');
      await env.checkIslandDrawn(p, file, phone.deviceScaleFactor, env.levels[3].ground);
      // And it plays: a ring dragged onto its tile by touch.
      const [ring, tile] = env.levels[3].layout[0];
      await dragRing(p, ring, tile);
      check((await gameState(p)).screen === SCREEN.placing, 'the drag after the restore left the play screen');

      // Lost, and not given back.
      await p.evaluate(() => window.loseContext.loseContext());
      await waitUntil(p, 'the lost-picture message', () => window.hexHarborPage.phase === 'context-lost', null, 15);
      const text = await messageText(p);
      check(/picture was lost/i.test(text) && /progress is saved/i.test(text), `the message says: ${text}`);
      await shot(p, 'phone_context_lost.png');
      await touchAndLoad(p, '#message-reload');
      await waitReady(p);
      const reloaded = await gameState(p);
      check(reloaded.level === 3 && reloaded.coins === 40 && reloaded.screen === SCREEN.start, `after the reload: ${JSON.stringify(reloaded)}`);
    })],

    ['the offline copy: a file cut short is never cached, a copy that cannot start is made again', 180, async () => {
      // The site copied to a folder of its own, on an origin of its own, so a build can be put up
      // over it file by file.
      const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hexharbor-site-'));
      fs.cpSync(env.site, folder, { recursive: true });
      let server = await env.startServer({ root: folder, port: 0 });
      const port = Number(new URL(server.url).port);
      const p = await browser.newPage();
      await p.setViewport(phone);
      await p.bringToFront();
      const inUse = () => p.evaluate(async () => {
        const r = await (await caches.open('hexharbor-in-use')).match('in-use');
        return r ? r.text() : null;
      });
      const answer = async () => {
        await waitUntil(p, "the service worker's answer", () => window.hexHarborPage.offlineAnswer !== undefined, null, 60);
        return p.evaluate(() => window.hexHarborPage.offlineAnswer);
      };
      const startsOffline = async (what) => {
        await server.close();
        server = null;
        await p.reload({ waitUntil: 'load' });
        await waitReady(p);
        check((await phaseOf(p)) === 'running', `offline ${what}: the page is ${await phaseOf(p)}`);
        server = await env.startServer({ root: folder, port });
      };
      try {
        await p.goto(server.url);
        await waitReady(p);
        const made = await answer();
        check(made.ok, `no offline copy: ${JSON.stringify(made)}`);

        // A new build goes up: its list already there, its module still being copied.
        const wasmFile = path.join(folder, 'hexharbor.wasm');
        const wasm = fs.readFileSync(wasmFile);
        fs.appendFileSync(path.join(folder, 'hexharbor.js'), '\n// the next build\n');
        env.writeSiteFileList(folder);
        fs.writeFileSync(wasmFile, wasm.subarray(0, wasm.length >> 1));
        await p.reload({ waitUntil: 'load' });
        await waitReady(p);
        const cut = await answer();
        check(!cut.ok && /hexharbor\.wasm/.test(cut.error || ''), `a half-copied build was taken: ${JSON.stringify(cut)}`);
        check((await inUse()) === made.cache, `the copy in use is ${await inUse()}, not ${made.cache}`);
        await startsOffline('after the half-copied build');

        // The copy is done: the next start takes the new build.
        fs.writeFileSync(wasmFile, wasm);
        await p.reload({ waitUntil: 'load' });
        await waitReady(p);
        const next = await answer();
        check(next.ok && next.changed && next.cache !== made.cache, `the finished build was not taken: ${JSON.stringify(next)}`);

        // A copy broken in the cache (as a worker of an earlier version could keep it): the page
        // cannot start, says so, and Try again starts from the network and makes the copy again.
        await p.evaluate(async (name) => {
          const cache = await caches.open(name);
          const r = await cache.match('hexharbor.wasm');
          const body = await r.arrayBuffer();
          await cache.put('hexharbor.wasm', new Response(body.slice(0, body.byteLength >> 1), { headers: { 'Content-Type': 'application/wasm' } }));
        }, next.cache);
        await p.reload({ waitUntil: 'load' });
        await waitUntil(p, 'the could-not-start message', () => window.hexHarborPage.phase === 'failed', null, 30);
        await shot(p, 'phone_offline_copy_broken.png');
        await touchAndLoad(p, '#message-reload');
        await waitReady(p);
        const remade = await answer();
        check(remade.ok && remade.changed, `the broken copy was not made again: ${JSON.stringify(remade)}`);
        const cachedSize = await p.evaluate(async (name) => {
          const r = await (await caches.open(name)).match('hexharbor.wasm');
          return r ? (await r.arrayBuffer()).byteLength : -1;
        }, remade.cache);
        check(cachedSize === wasm.length, `the copy's module has ${cachedSize} bytes, not ${wasm.length}`);
        await startsOffline('after the copy was made again');
      } finally {
        await p.close().catch(() => {});
        await server?.close();
        fs.rmSync(folder, { recursive: true, force: true });
      }
    }],
  ];
}
