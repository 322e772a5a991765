// The page server (tools/serve_page.mjs), started as tools/web.sh starts it
// and asked over HTTP on 127.0.0.1: files served byte for byte with their
// types, links and `..` in every spelling that would lead out of the folder
// refused, other methods refused, start-up errors as one line, and a large
// file streamed to parallel clients in flat memory. No browser needed:
//
//   node tests/tools/serve_page_test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const serverScript = join(root, 'tools/serve_page.mjs');

const secret = 'the secret outside the folder\n';
let scratch, site;
const servers = [];

// The served folder, with files of each type, links that stay inside and
// links that lead out, and beside it what must never be served: a file, and
// a folder whose name begins with the served folder's.
before(() => {
  scratch = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'bumpmap-serve-'));
  site = join(scratch, 'site');
  mkdirSync(join(site, 'Data'), { recursive: true });
  mkdirSync(join(scratch, 'site-private'));
  writeFileSync(join(scratch, 'secret.txt'), secret);
  writeFileSync(join(scratch, 'site-private', 'secret.txt'), secret);
  writeFileSync(join(site, 'index.html'), '<!doctype html><title>page</title>\n');
  writeFileSync(join(site, 'bumpmap.js'), 'console.log("page");\n');
  writeFileSync(join(site, 'bumpmap.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  writeFileSync(join(site, 'bumpmap.data'), Buffer.alloc(300, 7));
  writeFileSync(join(site, 'picture.png'), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
  writeFileSync(join(site, 'empty.txt'), '');
  // Every byte value, and a NUL and CR LF among them, in a picture of the page.
  writeFileSync(join(site, 'Data', 'normal.bmp'), Buffer.from([...Array(256).keys(), ...Array(256).keys()].reverse()));
  symlinkSync('index.html', join(site, 'inside-link.html'));
  symlinkSync('../Data', join(site, 'Data', 'loop'));
  symlinkSync('../secret.txt', join(site, 'out-file'));
  symlinkSync('..', join(site, 'out-folder'));
  symlinkSync(join(scratch, 'site-private'), join(site, 'sibling'));
  symlinkSync('/etc', join(site, 'etc-link'));
  spawnSync('mkfifo', [join(site, 'fifo')]);
});

after(() => {
  for (const server of servers) server.kill('SIGKILL');
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Starts the command on FOLDER at a free port; resolves to its process and
// address once it says it is serving.
function startServer(folder, script = serverScript) {
  const server = spawn(process.execPath, [script, folder, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  servers.push(server);
  return new Promise((done, fail) => {
    let out = '', err = '';
    server.stderr.on('data', (data) => (err += data));
    server.stdout.on('data', (data) => {
      out += data;
      const address = /at http:\/\/127\.0\.0\.1:(\d+)\/ /.exec(out);
      if (address) done({ process: server, port: Number(address[1]) });
    });
    server.on('exit', (status) => fail(new Error(`the server ended (${status}): ${err}`)));
  });
}

// One request on a connection of its own, the path sent as it is written.
function ask(port, path, { method = 'GET', host = '127.0.0.1', onData } = {}) {
  return new Promise((done, fail) => {
    const req = request({ host, port, path, method, agent: false, timeout: 10000 }, (response) => {
      const chunks = [];
      let length = 0;
      response.on('data', (chunk) => {
        length += chunk.length;
        if (onData) onData(chunk);
        else chunks.push(chunk);
      });
      response.on('end', () => done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks), length }));
      response.on('error', fail);
    });
    req.on('timeout', () => req.destroy(new Error(`${method} ${path}: no answer in 10 s`)));
    req.on('error', fail);
    req.end();
  });
}

let page;
before(async () => {
  page = await startServer(site);
});

test('files: their exact bytes, type and length; HEAD the same headers and no body', async () => {
  const files = [
    ['/', 'index.html', 'text/html; charset=utf-8'],
    ['/index.html', 'index.html', 'text/html; charset=utf-8'],
    ['/bumpmap.js', 'bumpmap.js', 'text/javascript; charset=utf-8'],
    ['/bumpmap.wasm', 'bumpmap.wasm', 'application/wasm'],
    ['/bumpmap.data', 'bumpmap.data', 'application/octet-stream'],
    ['/picture.png', 'picture.png', 'image/png'],
    ['/Data/normal.bmp', 'Data/normal.bmp', 'image/bmp'],
    ['/Data/normal.bmp?reload=1', 'Data/normal.bmp', 'image/bmp'],
    ['/Data/./normal.bmp', 'Data/normal.bmp', 'image/bmp'],
    ['/%44ata/normal%2Ebmp', 'Data/normal.bmp', 'image/bmp'],
    ['/empty.txt', 'empty.txt', 'application/octet-stream'],
    ['/inside-link.html', 'index.html', 'text/html; charset=utf-8'],
    ['/Data/loop/loop/normal.bmp', 'Data/normal.bmp', 'image/bmp'],
  ];
  for (const [path, file, type] of files) {
    const bytes = readFileSync(join(site, file));
    const got = await ask(page.port, path);
    assert.equal(got.status, 200, path);
    assert.deepEqual(got.body, bytes, path);
    assert.equal(got.headers['content-type'], type, path);
    assert.equal(got.headers['content-length'], String(bytes.length), path);
    assert.equal(got.headers['cache-control'], 'no-store', path);
    const head = await ask(page.port, path, { method: 'HEAD' });
    assert.equal(head.status, 200, path);
    assert.equal(head.length, 0, path);
    assert.equal(head.headers['content-length'], String(bytes.length), path);
    assert.equal(head.headers['content-type'], type, path);
  }
});

test('nothing outside the folder: links out, `..` in every spelling, FIFOs and folders are 404', async () => {
  const refused = [
    // Links: to a file beside the folder, to the folder's parent, to a
    // folder whose name begins with the served folder's, to /etc.
    '/out-file',
    '/out-folder/secret.txt',
    '/out-folder/site-private/secret.txt',
    '/sibling/secret.txt',
    '/etc-link/passwd',
    '/etc-link/hostname',
    // `..` as written, percent-encoded, with encoded slashes or
    // backslashes, and as an absolute address.
    '/../secret.txt',
    '/Data/../../secret.txt',
    '/%2e%2e/secret.txt',
    '/%2E%2E/%2e%2e/secret.txt',
    '/.%2e/secret.txt',
    '/..%2fsecret.txt',
    '/Data%2f..%2f..%2fsecret.txt',
    '/..%5csecret.txt',
    '/..\\secret.txt',
    '/Data\\..\\..\\secret.txt',
    '/%2e%2e%5csecret.txt',
    '/../site-private/secret.txt',
    '/%2e%2e/site-private/secret.txt',
    'http://127.0.0.1/../secret.txt',
    '//etc/passwd',
    // NUL, raw encodings that do not decode, and names that are not files.
    '/index.html%00',
    '/index.html%00.png',
    '/%zz',
    '/%c0%ae%c0%ae/secret.txt',
    '*',
    '/Data',
    '/Data/',
    '/fifo',
    '/missing.html',
    '/index.html/',
  ];
  for (const path of refused) {
    const got = await ask(page.port, path);
    assert.equal(got.status, 404, path);
    assert.ok(!got.body.toString('latin1').includes('secret'), path);
  }
  // The server still answers after the FIFO.
  assert.equal((await ask(page.port, '/index.html')).status, 200);
});

test('a folder named through a link is served as its real self', async () => {
  symlinkSync('site', join(scratch, 'site-link'));
  const server = await startServer(join(scratch, 'site-link'));
  assert.equal((await ask(server.port, '/Data/normal.bmp')).status, 200);
  assert.equal((await ask(server.port, '/out-file')).status, 404);
  server.process.kill();
});

test('the command runs from wherever it lies: a space in its path, or reached through a link', async () => {
  const copy = join(scratch, 'a tools folder');
  mkdirSync(copy);
  copyFileSync(serverScript, join(copy, 'serve_page.mjs'));
  symlinkSync(copy, join(scratch, 'tools-link'));
  for (const script of [join(copy, 'serve_page.mjs'), join(scratch, 'tools-link', 'serve_page.mjs')]) {
    const server = await startServer(site, script);
    assert.equal((await ask(server.port, '/index.html')).status, 200, script);
    server.process.kill();
  }
});

test('methods other than GET and HEAD: 405 with Allow: GET, HEAD', async () => {
  for (const method of ['POST', 'PUT', 'DELETE', 'PATCH', 'OPTIONS']) {
    for (const path of ['/index.html', '/missing.html']) {
      const got = await ask(page.port, path, { method });
      assert.equal(got.status, 405, `${method} ${path}`);
      assert.equal(got.headers.allow, 'GET, HEAD', `${method} ${path}`);
    }
  }
  assert.deepEqual(readFileSync(join(site, 'index.html')), Buffer.from('<!doctype html><title>page</title>\n'));
});

test('it answers on 127.0.0.1 only', { skip: process.platform !== 'linux' && 'loopback aliases are Linux\'s' }, async () => {
  // Every 127.x address is the loopback on Linux; one bound to 127.0.0.1
  // alone refuses the others.
  await assert.rejects(ask(page.port, '/index.html', { host: '127.0.0.2' }), { code: 'ECONNREFUSED' });
});

test('start-up errors: one line saying what is wrong, status 2', async () => {
  const taken = createServer();
  await new Promise((done) => taken.listen(0, '127.0.0.1', done));
  const takenPort = taken.address().port;
  const file = join(site, 'index.html');
  const cases = [
    [[site, String(takenPort)], `serve_page: port ${takenPort} on 127.0.0.1 is in use`],
    [[site, '99999'], 'serve_page: invalid port "99999": a whole number from 0 to 65535'],
    [[site, '65536'], 'serve_page: invalid port "65536": a whole number from 0 to 65535'],
    [[site, 'abc'], 'serve_page: invalid port "abc": a whole number from 0 to 65535'],
    [[site, '-1'], 'serve_page: invalid port "-1": a whole number from 0 to 65535'],
    [[site, '80.5'], 'serve_page: invalid port "80.5": a whole number from 0 to 65535'],
    [[site, ''], 'serve_page: invalid port "": a whole number from 0 to 65535'],
    [[join(scratch, 'missing')], `serve_page: ${join(scratch, 'missing')}: no such folder`],
    [[join(file, 'below')], `serve_page: ${join(file, 'below')}: no such folder`],
    [[file], `serve_page: ${file}: not a folder`],
    [[], 'usage: node tools/serve_page.mjs FOLDER [PORT]'],
    [[site, '0', 'more'], 'usage: node tools/serve_page.mjs FOLDER [PORT]'],
  ];
  try {
    for (const [args, line] of cases) {
      const run = spawnSync(process.execPath, [serverScript, ...args], { encoding: 'utf8', timeout: 10000 });
      assert.equal(run.status, 2, `${args.join(' ')}: ${run.stderr}`);
      assert.equal(run.stderr, `${line}\n`, args.join(' '));
      assert.equal(run.stdout, '', args.join(' '));
    }
  } finally {
    taken.close();
  }
});

// The server's peak resident memory (VmHWM), in bytes.
function peakMemory(pid) {
  const kilobytes = /^VmHWM:\s+(\d+) kB$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return Number(kilobytes[1]) * 1024;
}

test('a large file to 10 parallel clients: every byte to each, the memory flat',
  { skip: !process.platform.startsWith('linux') && 'the peak memory is read from /proc', timeout: 120000 },
  async (t) => {
    const folder = join(scratch, 'large');
    mkdirSync(folder);
    const size = 128 * 1024 * 1024;
    // A sparse file: the server reads all of it, the disk holds none of it.
    writeFileSync(join(folder, 'large.data'), '');
    truncateSync(join(folder, 'large.data'), size);
    writeFileSync(join(folder, 'small.html'), 'small\n');
    const server = await startServer(folder);
    assert.equal((await ask(server.port, '/small.html')).status, 200);
    const before = peakMemory(server.process.pid);

    const clients = Array.from({ length: 10 }, () => ask(server.port, '/large.data', { onData: () => {} }));
    for (const got of await Promise.all(clients)) {
      assert.equal(got.status, 200);
      assert.equal(got.headers['content-length'], String(size));
      assert.equal(got.length, size);
    }
    const peak = peakMemory(server.process.pid);
    const mb = (bytes) => (bytes / 1024 / 1024).toFixed(1);
    t.diagnostic(`server peak memory ${mb(before)} MiB before, ${mb(peak)} MiB after 10 x ${mb(size)} MiB`);
    // Streamed, the server grows by some 40 MiB of buffers not yet
    // collected, whatever the file's size; reading the file whole for even
    // one client would add all of it.
    assert.ok(peak - before < size, `the server grew by ${mb(peak - before)} MiB`);
    server.process.kill();
  });
