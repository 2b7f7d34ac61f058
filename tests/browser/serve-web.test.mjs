// tools/serve-web.mjs: serves the folder's files with their types and nothing outside the folder
// nor hidden, streams them, and holds bounded memory and connections under clients that stop reading.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, describe, test } from 'node:test';
import { requestSegments, serveFolder } from '../../tools/serve-web.mjs';

const serveScript = path.resolve(import.meta.dirname, '../../tools/serve-web.mjs');

// A raw request, so paths reach the server exactly as written (no client-side folding of "..").
function get(port, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: target, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    });
    request.on('error', reject);
    request.end();
  });
}

describe('serve-web', () => {
  let work;
  let served;
  before(async () => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-web-'));
    const site = path.join(work, 'site');
    fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
    fs.writeFileSync(path.join(site, 'index.html'), '<!doctype html><title>x</title>');
    fs.writeFileSync(path.join(site, 'game.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
    fs.writeFileSync(path.join(site, 'game.js'), 'console.log(1);\n'.repeat(200));
    fs.writeFileSync(path.join(site, 'game.data'), Buffer.alloc(64, 7));
    fs.writeFileSync(path.join(site, 'sub', 'index.html'), 'sub page');
    fs.writeFileSync(path.join(site, '.hidden'), 'hidden');
    fs.writeFileSync(path.join(work, 'secret.txt'), 'secret');
    fs.mkdirSync(path.join(work, 'outside'));
    fs.writeFileSync(path.join(work, 'outside', 'index.html'), 'secret folder');
    fs.symlinkSync(path.join(work, 'secret.txt'), path.join(site, 'leak.txt'));
    fs.symlinkSync('../outside', path.join(site, 'leakdir'));
    fs.symlinkSync('game.js', path.join(site, 'alias.js'));
    // Links that stay inside but lead to a hidden name.
    fs.symlinkSync('.hidden', path.join(site, 'shown.txt'));
    fs.mkdirSync(path.join(site, '.git'));
    fs.writeFileSync(path.join(site, '.git', 'config'), 'hidden config');
    fs.symlinkSync('.git', path.join(site, 'git'));
    // A FIFO with a served name: refused at once, never waited on.
    spawnSync('mkfifo', [path.join(site, 'pipe.js')]);
    // A precompressed copy beside its file, as a build may make them (it differs from what the
    // server would make, so the test sees which one came).
    fs.writeFileSync(path.join(site, 'packed.js'), 'let packed = 1;\n'.repeat(100));
    fs.writeFileSync(path.join(site, 'packed.js.gz'), zlib.gzipSync('let packed = 1;\n'.repeat(100), { level: 1 }));
    served = await serveFolder(site, { port: 0 });
  });
  after(() => {
    served.server.close();
    fs.rmSync(work, { recursive: true, force: true });
  });

  test('files inside the folder come with their types', async () => {
    const cases = [
      ['/', 'text/html; charset=utf-8', '<!doctype html><title>x</title>'],
      ['/index.html', 'text/html; charset=utf-8', '<!doctype html><title>x</title>'],
      ['/index.html?autoplay=1', 'text/html; charset=utf-8', '<!doctype html><title>x</title>'],
      ['/game.wasm', 'application/wasm', null],
      ['/game.js', 'text/javascript; charset=utf-8', null],
      ['/game.data', 'application/octet-stream', null],
      ['/sub/', 'text/html; charset=utf-8', 'sub page'],
      ['/alias.js', 'text/javascript; charset=utf-8', null],  // a link that stays inside
    ];
    for (const [target, type, body] of cases) {
      const response = await get(served.port, target);
      assert.equal(response.status, 200, target);
      assert.equal(response.headers['content-type'], type, target);
      if (body !== null) assert.equal(response.body.toString(), body, target);
    }
  });

  test('nothing outside the folder, nor hidden files, is served', async () => {
    const refused = [
      '/../secret.txt', '/sub/../../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/..%2Fsecret.txt',
      '/sub%2f..%2f..%2fsecret.txt', '/%2F' + path.join(work, 'secret.txt').slice(1).replaceAll('/', '%2F'),
      '//' + path.join(work, 'secret.txt').slice(1), '/..%5csecret.txt', '/leak.txt', '/leakdir/', '/leakdir/index.html',
      '/.hidden', '/%2ehidden', '/bad%zzescape', '/nul%00.txt', 'http://elsewhere/secret.txt',
      '/shown.txt', '/git/config', '/pipe.js',
    ];
    for (const target of refused) {
      const response = await get(served.port, target);
      assert.ok(response.status === 403 || response.status === 404, `${target}: status ${response.status}`);
      assert.doesNotMatch(response.body.toString(), /secret|hidden/, target);
    }
  });

  test('only GET and HEAD', async () => {
    const response = await new Promise((resolve) => {
      http.request({ host: '127.0.0.1', port: served.port, path: '/index.html', method: 'POST' }, resolve).end();
    });
    assert.equal(response.statusCode, 405);
  });

  test('gzip when the client takes it, the same bytes unpacked', async () => {
    const plain = await get(served.port, '/game.js');
    const packed = await get(served.port, '/game.js', { 'Accept-Encoding': 'br, gzip;q=0.8' });
    assert.equal(plain.headers['content-encoding'], undefined);
    assert.equal(packed.headers['content-encoding'], 'gzip');
    assert.ok(packed.body.length < plain.body.length);
    assert.deepEqual(zlib.gunzipSync(packed.body), plain.body);
  });

  test('a fresh FILE.gz beside a file is what a gzip client gets, byte for byte', async () => {
    const packed = await get(served.port, '/packed.js', { 'Accept-Encoding': 'gzip' });
    assert.equal(packed.headers['content-encoding'], 'gzip');
    assert.deepEqual(packed.body, fs.readFileSync(path.join(work, 'site', 'packed.js.gz')));
    const plain = await get(served.port, '/packed.js');
    assert.equal(plain.body.toString(), 'let packed = 1;\n'.repeat(100));
  });

  test('a file the client holds is "not modified"; a changed one comes whole', async () => {
    const file = path.join(work, 'site', 'game.data');
    for (const encoding of [{}, { 'Accept-Encoding': 'gzip' }]) {
      const first = await get(served.port, '/game.data', encoding);
      assert.equal(first.status, 200);
      const again = await get(served.port, '/game.data', { ...encoding, 'If-None-Match': first.headers.etag });
      assert.equal(again.status, 304);
      assert.equal(again.body.length, 0);
      assert.equal(again.headers.etag, first.headers.etag);
    }
    const plain = await get(served.port, '/game.data');
    const packed = await get(served.port, '/game.data', { 'Accept-Encoding': 'gzip' });
    assert.notEqual(plain.headers.etag, packed.headers.etag, 'one tag for each encoding');
    fs.writeFileSync(file, Buffer.alloc(65, 8));
    const changed = await get(served.port, '/game.data', { 'If-None-Match': plain.headers.etag });
    assert.equal(changed.status, 200);
    assert.equal(changed.body.length, 65);
  });

  test('request paths map to segments or are refused', () => {
    const cases = [
      ['/', []], ['/a/b.js', ['a', 'b.js']], ['/a/', ['a']], ['/a%20b', ['a b']],
      // The URL parser folds dot segments, encoded ones too, before we look: they stay inside.
      ['/a/../b', ['b']], ['/%2e%2e/x', ['x']], ['/a/%2E%2E/%2e%2e/x', ['x']],
      ['/..%2fx', null], ['/a%2fb', null], ['//x', null], ['/a//b', null], ['x', null], ['/.git/config', null],
    ];
    for (const [target, expected] of cases) assert.deepEqual(requestSegments(target), expected, target);
  });

  test('a taken port is a clear error, not a crash', () => {
    const run = spawnSync(process.execPath, [serveScript, '--port', String(served.port), path.join(work, 'site')],
                          { encoding: 'utf8', timeout: 20_000 });
    assert.equal(run.status, 1);
    assert.match(run.stderr, new RegExp(`port ${served.port} .*is taken`));
  });

  test('bad arguments are refused', () => {
    for (const args of [['--port', '70000', '.'], ['--port', 'x', '.'], [], ['--bogus', '.'],
                        [path.join(work, 'secret.txt')]]) {
      const run = spawnSync(process.execPath, [serveScript, ...args], { encoding: 'utf8', timeout: 20_000 });
      assert.notEqual(run.status, 0, args.join(' '));
      assert.match(run.stderr, /serve-web: /, args.join(' '));
    }
  });
});

// The server in a process of its own, so its memory can be read; resolves once it listens.
async function startServerProcess(site, args) {
  const child = spawn(process.execPath, [serveScript, '--port', '0', ...args, site], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /serving .* at http:\/\/127\.0\.0\.1:(\d+)\//.exec(text);
      if (match) resolve(Number(match[1]));
    });
    child.once('exit', (code) => reject(new Error(`the server ended with ${code}: ${text}`)));
  });
  return { child, port };
}

// The resident memory of a process in bytes, from Linux's /proc.
function residentBytes(pid) {
  const match = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'));
  return Number(match[1]) * 1024;
}

// A client that asks for `target` and then stops reading, as a stalled phone or a hostile one does.
// Resolves to {socket, answered}: answered once the first bytes of a response came, false when the
// server closed the connection without one.
function stalledClient(port, target, gzip) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    let settled = false;
    const settle = (answered) => {
      if (settled) return;
      settled = true;
      socket.pause();  // from here on nothing is read: the kernel's buffers fill and the server's writes stall
      resolve({ socket, answered });
    };
    socket.on('data', () => settle(true));
    socket.on('close', () => settle(false));
    socket.on('error', () => settle(false));
    socket.write(`GET ${target} HTTP/1.1\r\nHost: x\r\n${gzip ? 'Accept-Encoding: gzip\r\n' : ''}\r\n`);
  });
}

describe('serve-web under clients that stop reading (loopback only)', () => {
  let work;
  let site;
  const BIG = 4 * 1024 * 1024;  // a .wasm of the game's order of size; random, so gzip cannot shrink it away
  before(() => {
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-web-load-'));
    site = path.join(work, 'site');
    fs.mkdirSync(site);
    fs.writeFileSync(path.join(site, 'big.wasm'), crypto.randomBytes(BIG));
  });
  after(() => fs.rmSync(work, { recursive: true, force: true }));

  test('200 connections that ask for a 4 MB file and do not read leave the memory bounded', async () => {
    const { child, port } = await startServerProcess(site, ['--max-connections', '1000', '--idle-seconds', '600']);
    const clients = [];
    try {
      // Warm up: the compressed copy and the server's own buffers exist before the baseline.
      for (const gzip of [false, true]) (await stalledClient(port, '/big.wasm', gzip)).socket.destroy();
      const baseline = residentBytes(child.pid);
      for (let i = 0; i < 200; i++) clients.push(stalledClient(port, '/big.wasm', i % 2 === 1));
      const opened = await Promise.all(clients);
      assert.ok(opened.every((c) => c.answered), 'every client got the start of its file');
      // Reading each file whole per request would hold 200 x 4 MB; streams hold a chunk each.
      const grown = residentBytes(child.pid) - baseline;
      assert.ok(grown < 150 * 1024 * 1024, `the server grew by ${(grown / 1048576).toFixed(1)} MB`);
    } finally {
      for (const c of await Promise.all(clients)) c.socket.destroy();
      child.kill();
    }
  });

  test('connections past the cap are closed at once, and idle ones after --idle-seconds', { timeout: 120_000 },
    async () => {
      const served = async (port, count) => {
        const clients = [];
        for (let i = 0; i < count; i++) clients.push(await stalledClient(port, '/big.wasm', false));
        return clients;
      };
      // A paused client never sees the server's close (it sits behind unread data), so what the
      // server let go shows as room for a new connection.
      const capped = await startServerProcess(site, ['--max-connections', '10', '--idle-seconds', '600']);
      try {
        const clients = await served(capped.port, 30);
        const answered = clients.filter((c) => c.answered).length;
        assert.ok(answered >= 1 && answered <= 10, `${answered} of 30 connections were served`);
        assert.equal((await stalledClient(capped.port, '/big.wasm', false)).answered, false);
        for (const c of clients) c.socket.destroy();
      } finally {
        capped.child.kill();
      }

      const idle = await startServerProcess(site, ['--max-connections', '10', '--idle-seconds', '1']);
      try {
        const clients = await served(idle.port, 10);
        assert.ok(clients.some((c) => c.answered));
        // The stalled ten hold on; once the server has let them go it serves again (the test's
        // timeout bounds the wait).
        let again;
        while (!(again = await stalledClient(idle.port, '/big.wasm', false)).answered) {
          again.socket.destroy();
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
        again.socket.destroy();
        for (const c of clients) c.socket.destroy();
      } finally {
        idle.child.kill();
      }
    });
});
