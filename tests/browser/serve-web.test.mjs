// tools/serve-web.mjs: serves the folder's files with their types and nothing outside the folder.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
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
