// scripts/serve-site: the types a browser needs, directories, and nothing
// served from outside the folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { serve, tempDir } from './support.mjs';

let server;
let root;

before(async () => {
  const parent = tempDir('serve-site-');
  root = path.join(parent, 'site');
  fs.mkdirSync(path.join(root, 'bin'), { recursive: true });
  fs.mkdirSync(path.join(root, 'sub'));
  fs.writeFileSync(path.join(parent, 'secret.txt'), 'outside');
  const files = {
    'index.html': '<!doctype html>',
    'app.js': 'export {};',
    'lib.mjs': 'export {};',
    'style.css': 'body{}',
    'bin/m.wasm': Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
    LICENSE: 'MIT',
    'sub/index.html': 'sub',
    'shot.png': Buffer.from([0x89, 0x50]),
    'manifest.webmanifest': '{}',
    'icon.svg': '<svg/>',
  };
  for (const [name, body] of Object.entries(files)) fs.writeFileSync(path.join(root, name), body);
  server = await serve(root);
});

after(() => server?.stop());

// A raw request, so paths reach the server as written (fetch would
// normalize "..").
function get(pathname, method = 'GET') {
  const { port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: pathname, method }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('the first line is the address on 127.0.0.1 with the port it took', () => {
  assert.match(server.url, /^http:\/\/127\.0\.0\.1:[1-9][0-9]*\/$/);
});

test('files with their types and bytes', async () => {
  const cases = [
    ['/', 200, 'text/html; charset=utf-8', '<!doctype html>'],
    ['/index.html', 200, 'text/html; charset=utf-8', '<!doctype html>'],
    ['/app.js', 200, 'text/javascript; charset=utf-8', 'export {};'],
    ['/lib.mjs', 200, 'text/javascript; charset=utf-8', 'export {};'],
    ['/style.css', 200, 'text/css; charset=utf-8', 'body{}'],
    ['/bin/m.wasm', 200, 'application/wasm', '\0asm\x01\0\0\0'],
    ['/LICENSE', 200, 'text/plain; charset=utf-8', 'MIT'],
    ['/shot.png', 200, 'image/png', '\x89P'],
    ['/manifest.webmanifest', 200, 'application/manifest+json', '{}'],
    ['/icon.svg', 200, 'image/svg+xml', '<svg/>'],
    ['/sub/', 200, 'text/html; charset=utf-8', 'sub'],
    ['/index.html?program=ringtest', 200, 'text/html; charset=utf-8', '<!doctype html>'],
  ];
  for (const [pathname, status, type, body] of cases) {
    const r = await get(pathname);
    assert.equal(r.status, status, pathname);
    assert.equal(r.headers['content-type'], type, pathname);
    assert.equal(r.body.toString('latin1'), body, pathname);
    assert.equal(Number(r.headers['content-length']), r.body.length, pathname);
  }
});

test('what is not served: missing files, the folder\'s outside, other methods', async () => {
  const cases = [
    ['/missing.js', 'GET', 404],
    ['/../secret.txt', 'GET', 404],
    ['/bin/../../secret.txt', 'GET', 404],
    ['/%2e%2e/secret.txt', 'GET', 404],
    ['/..%2fsecret.txt', 'GET', 404],
    ['/%ZZ', 'GET', 404],
    ['/index.html', 'POST', 405],
  ];
  for (const [pathname, method, status] of cases) {
    const r = await get(pathname, method);
    assert.equal(r.status, status, `${method} ${pathname}`);
    assert.doesNotMatch(r.body.toString(), /outside/);
  }
});

test('a folder without its slash is sent to it; HEAD has the headers alone', async () => {
  const moved = await get('/sub');
  assert.equal(moved.status, 301);
  assert.equal(moved.headers.location, '/sub/');
  const head = await get('/app.js', 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.headers['content-length'], '10');
  assert.equal(head.body.length, 0);
});
