#!/usr/bin/env node
// A small static server for the browser build: the right content types (the modules must come as
// application/wasm to be compiled while they download), brotli or gzip when the browser accepts it,
// ETags so a reload revalidates instead of downloading again, and nothing outside the served folder.
//
//   node web/serve.mjs [FOLDER] [--port N] [--host ADDRESS] [--quiet]
//
// FOLDER defaults to build/web/site, the port to 8080 (0: any free port), the host to 127.0.0.1
// (0.0.0.0 lets other machines on the network in). Imported, startServer() does the same and
// returns { server, url, close() }.
import { createServer } from 'node:http';
import { createReadStream, promises as fs } from 'node:fs';
import { createHash } from 'node:crypto';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import zlib from 'node:zlib';

export const MIME = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.txt': 'text/plain; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
};

// Already compressed or too small to gain; everything else goes out brotli- or gzip-compressed,
// whichever the browser accepts (brotli first: about a fifth smaller on the modules).
const NO_GZIP = new Set(['.png', '.ico']);

// Compressed bodies by file, kept while the file's size and time stay the same.
const gzipCache = new Map();
const brotli = promisify(zlib.brotliCompress);

async function gzipped(handle, stat, encoding = 'gzip') {
  const key = `${encoding}:${stat.dev}:${stat.ino}:${stat.size}:${stat.mtimeMs}`;
  let body = gzipCache.get(key);
  if (!body) {
    // Off the event loop: the best brotli takes seconds on a module, and other requests go on meanwhile.
    const raw = await handle.readFile();
    body = encoding === 'br'
      ? await brotli(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length } })
      : zlib.gzipSync(raw, { level: 9 });
    gzipCache.set(key, body);
  }
  return body;
}

// The file a request path names inside `root`, or null when it would leave it. Decoding comes first
// so "%2e%2e" is caught like "..", and a NUL byte never reaches the file system.
export function resolveInside(root, requestPath) {
  let decoded;
  try {
    decoded = decodeURIComponent(requestPath);
  } catch {
    return null;
  }
  if (decoded.includes('\0')) return null;
  const full = path.resolve(root, '.' + path.posix.normalize('/' + decoded.replace(/\\/g, '/')));
  const rel = path.relative(root, full);
  if (rel.startsWith('..') || path.isAbsolute(rel)) return null;
  return full;
}

function send(res, status, text, extra = {}) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store', ...extra });
  res.end(text + '\n');
}

async function handle(root, req, res) {
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    send(res, 405, 'only GET and HEAD', { Allow: 'GET, HEAD' });
    return 405;
  }
  const url = new URL(req.url, 'http://x');
  let file = resolveInside(root, url.pathname);
  if (!file) {
    send(res, 403, 'outside the served folder');
    return 403;
  }
  let stat;
  try {
    stat = await fs.stat(file);
    if (stat.isDirectory()) {
      if (!url.pathname.endsWith('/')) {
        res.writeHead(301, { Location: url.pathname + '/' + url.search });
        res.end();
        return 301;
      }
      file = path.join(file, 'index.html');
      stat = await fs.stat(file);
    }
  } catch {
    send(res, 404, 'not found: ' + url.pathname);
    return 404;
  }
  // A symbolic link may point out of the folder: judge where it really is. From here on the file
  // may be gone or unreadable (a deploy under way): that fails this request alone, with a status.
  let real;
  try {
    real = await fs.realpath(file);
  } catch (e) {
    return fileError(res, url.pathname, e);
  }
  const realRoot = await fs.realpath(root);
  const relReal = path.relative(realRoot, real);
  if (relReal.startsWith('..') || path.isAbsolute(relReal)) {
    send(res, 403, 'outside the served folder');
    return 403;
  }
  // Opened before anything is sent, and read through that handle only, so what is sent is one file.
  let handle;
  try {
    handle = await fs.open(real, 'r');
  } catch (e) {
    return fileError(res, url.pathname, e);
  }
  return sendFile(req, res, url.pathname, handle, path.extname(file).toLowerCase());
}

function fileError(res, pathname, e) {
  const gone = e && (e.code === 'ENOENT' || e.code === 'ENOTDIR');
  const refused = e && (e.code === 'EACCES' || e.code === 'EPERM');
  const status = gone ? 404 : refused ? 403 : 500;
  if (!gone) console.error(`serve: ${pathname}: ${e && e.message}`);
  send(res, status, (gone ? 'not found: ' : refused ? 'not readable: ' : 'cannot read: ') + pathname);
  return status;
}

// Sends the open file and closes it, whatever happens.
async function sendFile(req, res, pathname, handle, ext) {
  let streaming = false;
  try {
    const stat = await handle.stat();
    const accepted = req.headers['accept-encoding'] || '';
    const encoding = NO_GZIP.has(ext) ? null : /\bbr\b/.test(accepted) ? 'br' : /\bgzip\b/.test(accepted) ? 'gzip' : null;
    const gzip = encoding !== null;
    // The compressed and the plain body are different representations: different tags.
    const tag = createHash('sha1').update(`${stat.size}:${stat.mtimeMs}`).digest('hex').slice(0, 16);
    const etag = `"${tag}${encoding === 'br' ? '-br' : gzip ? '-gz' : ''}"`;
    const headers = {
      'Content-Type': MIME[ext] || 'application/octet-stream',
      ETag: etag,
      // Revalidate every time: a rebuilt module must never mix with an old page.
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    };
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers);
      res.end();
      return 304;
    }
    headers.Vary = 'Accept-Encoding';
    if (gzip) {
      const body = await gzipped(handle, stat, encoding);
      headers['Content-Encoding'] = encoding;
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      return 200;
    }
    headers['Content-Length'] = stat.size;
    if (req.method === 'HEAD') {
      res.writeHead(200, headers);
      res.end();
      return 200;
    }
    // The first bytes are read before the status goes out, so a file that cannot be read at all
    // still gets an error status; a failure after them cuts the answer short (its length tells
    // the browser it is not whole), and nothing else.
    const first = Buffer.alloc(Math.min(stat.size, 64 * 1024));
    const { bytesRead } = await handle.read(first, 0, first.length, 0);
    res.writeHead(200, headers);
    if (bytesRead >= stat.size) {
      res.end(first.subarray(0, bytesRead));
      return 200;
    }
    res.write(first.subarray(0, bytesRead));
    streaming = true;
    // No more than the length sent; a file cut short meanwhile ends the connection, so the
    // browser sees the answer is not whole instead of waiting for the rest.
    let sent = bytesRead;
    const stream = handle.createReadStream({ start: bytesRead, end: stat.size - 1, autoClose: true });
    stream.on('data', (chunk) => {
      sent += chunk.length;
    });
    stream.on('error', (e) => {
      console.error(`serve: ${pathname}: ${e.message}`);
      res.destroy(e);
    });
    stream.on('end', () => {
      if (sent === stat.size) res.end();
      else res.destroy(new Error(`${pathname} was cut short while it was sent`));
    });
    res.on('close', () => stream.destroy());
    stream.pipe(res, { end: false });
    return 200;
  } catch (e) {
    if (res.headersSent) {
      res.destroy(e);
      console.error(`serve: ${pathname}: ${e.message}`);
      return 500;
    }
    return fileError(res, pathname, e);
  } finally {
    if (!streaming) await handle.close().catch(() => {});
  }
}

export async function startServer({ root = 'build/web/site', host = '127.0.0.1', port = 8080, quiet = true } = {}) {
  root = path.resolve(root);
  const st = await fs.stat(root).catch(() => null);
  if (!st || !st.isDirectory()) throw new Error(`cannot serve ${root}: no such folder`);
  const sockets = new Set();
  const server = createServer((req, res) => {
    handle(root, req, res)
      .then((status) => {
        if (!quiet) console.log(`${status} ${req.method} ${req.url}`);
      })
      .catch((e) => {
        if (!res.headersSent) send(res, 500, 'server error');
        else res.destroy();
        console.error(`serve: ${req.method} ${req.url}: ${e.message}`);
      });
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const address = server.address();
  const shownHost = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  return {
    server,
    root,
    url: `http://${shownHost}:${address.port}/`,
    // Stops at once: open keep-alive connections are cut, so a browser sees the server gone.
    close: () =>
      new Promise((resolve) => {
        server.close(() => resolve());
        for (const s of sockets) s.destroy();
      }),
  };
}

function parseArgs(argv) {
  const o = { root: 'build/web/site', host: '127.0.0.1', port: 8080, quiet: false };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--port' && i + 1 < argv.length) o.port = Number(argv[++i]);
    else if (a === '--host' && i + 1 < argv.length) o.host = argv[++i];
    else if (a === '--quiet') o.quiet = true;
    else if (a === '--help' || a === '-h') {
      console.log('usage: node web/serve.mjs [FOLDER] [--port N] [--host ADDRESS] [--quiet]');
      process.exit(0);
    } else if (!a.startsWith('--')) o.root = a;
    else {
      console.error(`serve: unexpected argument "${a}"`);
      process.exit(2);
    }
  }
  if (!Number.isInteger(o.port) || o.port < 0 || o.port > 65535) {
    console.error('serve: --port takes a number from 0 to 65535');
    process.exit(2);
  }
  return o;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const o = parseArgs(process.argv.slice(2));
  startServer(o)
    .then(({ url, root, server }) => {
      console.log(`Serving ${root}`);
      const { address, port } = server.address();
      if (address === '0.0.0.0' || address === '::') {
        // Every address of this machine: the phone needs the one of the shared network.
        for (const list of Object.values(os.networkInterfaces()))
          for (const a of list || [])
            if (a.family === 'IPv4' && !a.internal) console.log(`Open http://${a.address}:${port}/ on another device`);
        console.log(`Open http://127.0.0.1:${port}/ here (Ctrl+C stops)`);
      } else {
        console.log(`Open ${url} (Ctrl+C stops)`);
      }
    })
    .catch((e) => {
      console.error(`serve: ${e.message}`);
      process.exit(1);
    });
}
