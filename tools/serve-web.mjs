#!/usr/bin/env node
// A small static web server for the browser build (./play --web, the browser tests): serves the
// files of one folder and nothing outside it. No dependencies beyond node itself.
//
//   node tools/serve-web.mjs [--port N] [--host ADDR] [--max-connections N] [--idle-seconds S] FOLDER
//
// --port 0 picks a free port. The first line printed is "serving FOLDER at URL".
// Import it to serve from a test: `const server = await serveFolder(folder, {port: 0})`.
//
// With --host the server faces a network, so what one client can make it hold is bounded: files
// are streamed from disk (a client that does not read holds one stream buffer, not the file),
// gzip comes from a FILE.gz beside the file when it is fresh, else from one compressed copy per
// file kept in memory (made once, at most GZIP_CACHE_BYTES in all), at most --max-connections
// (200) are open at once, and a connection that moves no byte for --idle-seconds (30) is closed.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pipeline } from 'node:stream';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

export const DEFAULTS = { maxConnections: 200, idleSeconds: 30 };
// The compressed copies kept in memory, all files together; a file past that is sent as it is.
const GZIP_CACHE_BYTES = 64 * 1024 * 1024;
// What one response reads ahead of a slow client.
const STREAM_CHUNK = 64 * 1024;

const MIME_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.txt': 'text/plain; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
};
// Already compressed: gzip would only cost time.
const STORED = new Set(['.png', '.jpg', '.jpeg', '.webp']);

export function mimeType(file) {
  return MIME_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// The request's path as folder-relative segments, or null when it must be refused: a segment that
// is empty after decoding a slash, "." or ".." (or any hidden name), a backslash, a NUL, or bad
// percent-encoding. The WHATWG URL parser already folds plain "/../", this catches the encoded ones.
export function requestSegments(rawUrl) {
  // Only a path: "//host/x" would parse as another host, "http://..." is a proxy's request.
  if (!rawUrl.startsWith('/') || rawUrl.startsWith('//')) return null;
  let pathname;
  try {
    pathname = new URL(rawUrl, 'http://server.invalid').pathname;
  } catch {
    return null;
  }
  const segments = [];
  const parts = pathname.split('/').slice(1);
  for (let i = 0; i < parts.length; i++) {
    let part;
    try {
      part = decodeURIComponent(parts[i]);
    } catch {
      return null;
    }
    if (part === '') {
      if (i === parts.length - 1) break;  // a trailing slash: the folder itself
      return null;                        // "//x" or an encoded absolute path
    }
    if (part.startsWith('.') || /[/\\\0]/.test(part)) return null;
    segments.push(part);
  }
  return segments;
}

// A name no one may fetch, whatever link leads to it: dot files (.git, .env, .htpasswd ...).
const isHidden = (name) => name.startsWith('.');

// The file to send for those segments, its real path checked to lie inside the real root (so a
// symbolic link cannot lead out) and to hold no hidden name there (so a link cannot lead to one),
// or null.
async function resolveFile(realRoot, segments) {
  let real;
  try {
    real = await fs.promises.realpath(path.join(realRoot, ...segments));
  } catch {
    return null;
  }
  if (real !== realRoot && !real.startsWith(realRoot + path.sep)) return null;
  if (path.relative(realRoot, real).split(path.sep).some(isHidden)) return null;
  const stat = await fs.promises.stat(real);
  if (stat.isDirectory()) return resolveFile(realRoot, [...segments, 'index.html']);
  return stat.isFile() ? { file: real, stat } : null;
}

// Opens a regular file without blocking (a FIFO put in the folder must not hang the server) and
// returns the handle with its size as opened, or null.
async function openRegular(file) {
  let handle;
  try {
    handle = await fs.promises.open(file, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
    const stat = await handle.stat();
    if (stat.isFile()) return { handle, stat };
  } catch {
    // gone since it was resolved, or not ours to read
  }
  await handle?.close();
  return null;
}

function send(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', 'X-Content-Type-Options': 'nosniff' });
  res.end(text + '\n');
}

function accepts(req, encoding) {
  return (req.headers['accept-encoding'] ?? '').split(',').some((e) => e.trim().split(';')[0] === encoding);
}

// The compressed bodies: a fresh FILE.gz beside the file (made at build or install), else one
// copy per file compressed once and kept, within GZIP_CACHE_BYTES.
function gzipSource(realRoot) {
  const cache = new Map();  // real path -> {mtimeMs, size, body: Promise<Buffer|null>}
  let cachedBytes = 0;
  return async function compressed(file, stat) {
    const beside = await resolveFile(realRoot, path.relative(realRoot, file + '.gz').split(path.sep));
    if (beside && beside.file.endsWith('.gz') && beside.stat.mtimeMs >= stat.mtimeMs) return { file: beside.file };
    let entry = cache.get(file);
    if (entry && (entry.mtimeMs !== stat.mtimeMs || entry.size !== stat.size)) {
      cache.delete(file);
      cachedBytes -= entry.bytes;
      entry = undefined;
    }
    if (!entry) {
      // Compressing needs the file and its copy in memory once; past the budget it is sent as it is.
      if (cachedBytes + stat.size > GZIP_CACHE_BYTES) return null;
      entry = { mtimeMs: stat.mtimeMs, size: stat.size, bytes: stat.size };
      cachedBytes += entry.bytes;
      entry.body = fs.promises.readFile(file).then(
        (plain) => new Promise((resolve) => zlib.gzip(plain, { level: 6 }, (error, body) => resolve(error ? null : body))),
        () => null);
      cache.set(file, entry);
      entry.body.then((body) => {
        if (cache.get(file) !== entry) return;  // replaced meanwhile, and its reservation given back
        cachedBytes += (body ? body.length : 0) - entry.bytes;
        entry.bytes = body ? body.length : 0;
      });
    }
    const body = await entry.body;
    return body ? { body } : null;
  };
}

export function createHandler(root) {
  const realRoot = fs.realpathSync(root);
  const compressed = gzipSource(realRoot);
  return async (req, res) => {
    try {
      if (req.method !== 'GET' && req.method !== 'HEAD') {
        res.setHeader('Allow', 'GET, HEAD');
        return send(res, 405, 'method not allowed');
      }
      const segments = requestSegments(req.url);
      if (segments === null) return send(res, 403, 'forbidden');
      const found = await resolveFile(realRoot, segments);
      if (found === null) return send(res, 404, 'not found');
      const headers = {
        'Content-Type': mimeType(found.file),
        'Cache-Control': 'no-cache',
        'X-Content-Type-Options': 'nosniff',
        'Vary': 'Accept-Encoding',
      };
      // A validator, so that a browser that holds the file (the offline copy's worker checks each
      // file the page has just downloaded) hears "not modified" instead of getting it again.
      const gzip = accepts(req, 'gzip') && !STORED.has(path.extname(found.file).toLowerCase());
      const { stat } = found;
      headers.ETag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}${gzip ? '-gz' : ''}"`;
      const known = (req.headers['if-none-match'] ?? '').split(',').map((tag) => tag.trim().replace(/^W\//, ''));
      if (known.includes(headers.ETag) || known.includes('*')) {
        res.writeHead(304, headers);
        return res.end();
      }
      let packed = null;
      if (gzip) {
        packed = await compressed(found.file, found.stat);
      }
      if (packed?.body) {
        // One buffer shared by every response: a client that does not read holds no copy of it.
        headers['Content-Encoding'] = 'gzip';
        headers['Content-Length'] = packed.body.length;
        res.writeHead(200, headers);
        return res.end(req.method === 'HEAD' ? undefined : packed.body);
      }
      const opened = await openRegular(packed?.file ?? found.file);
      if (opened === null) return send(res, 404, 'not found');
      if (packed?.file) headers['Content-Encoding'] = 'gzip';
      // The length of the file as opened, and never more than that read, whatever writes it meanwhile.
      headers['Content-Length'] = opened.stat.size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD' || opened.stat.size === 0) {
        await opened.handle.close();
        return res.end();
      }
      const stream = opened.handle.createReadStream({ start: 0, end: opened.stat.size - 1, highWaterMark: STREAM_CHUNK });
      // pipeline closes the file when the client goes away or a read fails.
      pipeline(stream, res, (error) => {
        if (error && error.code !== 'ERR_STREAM_PREMATURE_CLOSE') console.error(`serve-web: ${req.url}: ${error.message}`);
      });
    } catch (error) {
      if (!res.headersSent) send(res, 500, 'server error');
      else res.destroy();
      console.error(`serve-web: ${req.url}: ${error.message}`);
    }
  };
}

// Starts serving; resolves to {server, url, port} once listening. Rejects with a readable message
// when the port is taken or the address is not this machine's.
export function serveFolder(root, {
  port = 8080, host = '127.0.0.1', maxConnections = DEFAULTS.maxConnections, idleSeconds = DEFAULTS.idleSeconds,
} = {}) {
  if (!fs.existsSync(root) || !fs.statSync(root).isDirectory()) {
    return Promise.reject(new Error(`${root} is not a folder`));
  }
  const idleMs = idleSeconds * 1000;
  const server = http.createServer({ requestTimeout: idleMs, headersTimeout: idleMs, keepAliveTimeout: 5000 },
                                   createHandler(root));
  // Past the cap new connections are closed as they come; the ones open are served on.
  server.maxConnections = maxConnections;
  // A connection that moves no byte either way for that long (a client that stopped reading, one
  // that never sends its request) is closed, and what it held is freed.
  server.setTimeout(idleMs, (socket) => socket.destroy());
  return new Promise((resolve, reject) => {
    server.once('error', (error) => {
      if (error.code === 'EADDRINUSE') {
        reject(new Error(`port ${port} on ${host} is taken (another server?); pick another with --port N`));
      } else if (error.code === 'EADDRNOTAVAIL') {
        reject(new Error(`${host} is not an address of this machine`));
      } else if (error.code === 'EACCES') {
        reject(new Error(`no permission to serve on port ${port}; pick one above 1023 with --port N`));
      } else {
        reject(error);
      }
    });
    server.listen(port, host, () => {
      const actual = server.address().port;
      const shown = host.includes(':') ? `[${host}]` : host;
      resolve({ server, port: actual, url: `http://${shown}:${actual}/` });
    });
  });
}

// The addresses others on the local network can reach when serving on every interface.
function networkAddresses() {
  return Object.values(os.networkInterfaces())
    .flat()
    .filter((a) => a && !a.internal && a.family === 'IPv4')
    .map((a) => a.address);
}

function usage(message) {
  if (message) console.error(`serve-web: ${message}`);
  console.error('usage: node tools/serve-web.mjs [--port N] [--host ADDR] [--max-connections N] [--idle-seconds S] FOLDER');
  process.exit(2);
}

async function main(argv) {
  let port = 8080;
  let host = '127.0.0.1';
  let { maxConnections, idleSeconds } = DEFAULTS;
  let root = null;
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--port' || arg === '--host' || arg === '--max-connections' || arg === '--idle-seconds') {
      const value = argv[++i];
      if (value === undefined) usage(`${arg} needs a value`);
      if (arg === '--host') {
        host = value;
      } else if (arg === '--port') {
        if (!/^\d+$/.test(value) || Number(value) > 65535) usage(`--port ${value}: not a port number`);
        port = Number(value);
      } else {
        if (!/^\d+$/.test(value) || Number(value) < 1 || Number(value) > 100000) {
          usage(`${arg} ${value}: not a whole number from 1 to 100000`);
        }
        if (arg === '--max-connections') maxConnections = Number(value);
        else idleSeconds = Number(value);
      }
    } else if (arg === '--help' || arg === '-h') {
      usage();
    } else if (arg.startsWith('-') || root !== null) {
      usage(`unknown argument ${arg}`);
    } else {
      root = arg;
    }
  }
  if (root === null) usage('which folder?');
  let served;
  try {
    served = await serveFolder(root, { port, host, maxConnections, idleSeconds });
  } catch (error) {
    console.error(`serve-web: ${error.message}`);
    process.exit(1);
  }
  console.log(`serving ${root} at ${served.url}`);
  const loopback = host === 'localhost' || host === '::1' || host.startsWith('127.');
  if (!loopback) {
    const wide = host === '0.0.0.0' || host === '::';
    const urls = wide ? networkAddresses().map((a) => `http://${a}:${served.port}/`) : [served.url];
    console.log('Anyone on this network can reach the site at: ' + urls.join(' '));
  }
  console.log('Ctrl+C stops the server.');
  const stop = () => {
    served.server.close(() => process.exit(0));
    served.server.closeAllConnections();
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  await main(process.argv.slice(2));
}
