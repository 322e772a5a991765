// The page server (tools/serve_page.mjs), started as tools/web.sh starts it
// and asked over HTTP on 127.0.0.1: files served byte for byte with their
// types, links and `..` in every spelling that would lead out of the folder
// refused, other methods refused, start-up errors as one line, a large file
// streamed to parallel clients in flat memory, clients that stop reading cut
// off, and a file cut short while it is served ending its connection. Raw
// sockets play the clients that an HTTP client library would not. No
// browser needed:
//
//   node tests/tools/serve_page_test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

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
// address once it says it is serving. With `stallSeconds`, the module is
// started with that stall bound instead, saying the same.
function startServer(folder, script = serverScript, { stallSeconds } = {}) {
  const started = `import { servePage } from ${JSON.stringify(pathToFileURL(script).href)};
    const { url } = await servePage(process.argv[1], 0, { stallSeconds: ${stallSeconds} });
    console.log(\`Serving at \${url} (stall bound ${stallSeconds} s)\`);`;
  const args = stallSeconds === undefined ? [script, folder, '0'] : ['--input-type=module', '-e', started, folder];
  const server = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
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

// A process's memory as /proc tells it, in bytes: VmHWM, its peak resident
// memory, or VmRSS, its resident memory now.
function memory(pid, field = 'VmHWM') {
  const kilobytes = new RegExp(`^${field}:\\s+(\\d+) kB$`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return Number(kilobytes[1]) * 1024;
}

// A folder in the scratch folder holding small.html and a sparse file
// `name` of `size` bytes: the server reads all of it, the disk holds none
// of it.
function sparseFolder(folder, name, size) {
  const path = join(scratch, folder);
  mkdirSync(path);
  writeFileSync(join(path, name), '');
  truncateSync(join(path, name), size);
  writeFileSync(join(path, 'small.html'), 'small\n');
  return path;
}

test('a large file to 10 parallel clients: every byte to each, the memory flat',
  { skip: !process.platform.startsWith('linux') && 'the peak memory is read from /proc', timeout: 120000 },
  async (t) => {
    const size = 128 * 1024 * 1024;
    const folder = sparseFolder('large', 'large.data', size);
    const server = await startServer(folder);
    assert.equal((await ask(server.port, '/small.html')).status, 200);
    const before = memory(server.process.pid);

    const clients = Array.from({ length: 10 }, () => ask(server.port, '/large.data', { onData: () => {} }));
    for (const got of await Promise.all(clients)) {
      assert.equal(got.status, 200);
      assert.equal(got.headers['content-length'], String(size));
      assert.equal(got.length, size);
    }
    const peak = memory(server.process.pid);
    const mb = (bytes) => (bytes / 1024 / 1024).toFixed(1);
    t.diagnostic(`server peak memory ${mb(before)} MiB before, ${mb(peak)} MiB after 10 x ${mb(size)} MiB`);
    // Streamed, the server grows by some 40 MiB of buffers not yet
    // collected, whatever the file's size; reading the file whole for even
    // one client would add all of it.
    assert.ok(peak - before < size, `the server grew by ${mb(peak - before)} MiB`);
    server.process.kill();
  });

// Open descriptors of a process (Linux).
function openDescriptors(pid) {
  return readdirSync(`/proc/${pid}/fd`).length;
}

// Resolves once `check()` holds, asked every 100 ms; rejects with `what` if
// it still does not after `seconds`.
async function until(check, what, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`${what}: not after ${seconds} s`);
    await new Promise((done) => setTimeout(done, 100));
  }
}

// A raw connection that sends `requests` as they are written and collects
// every byte that comes back. Resolves once the first bytes arrived, after
// which it reads no more until resume(); `closed` resolves to all the bytes
// once the server has ended the connection.
function rawClient(port, requests) {
  return new Promise((started, fail) => {
    const socket = connect(port, '127.0.0.1');
    const chunks = [];
    let first = true;
    const closed = new Promise((done) => socket.on('close', () => done(Buffer.concat(chunks))));
    socket.on('error', () => {});  // a reset shows as the close
    socket.once('error', fail);
    socket.on('data', (chunk) => {
      chunks.push(chunk);
      if (!first) return;
      first = false;
      socket.pause();
      started({ resume: () => socket.resume(), closed, destroy: () => socket.destroy() });
    });
    socket.write(requests);
  });
}

const get = (path) => `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`;

// The head of the first reply in `bytes`, and what follows it.
function splitReply(bytes) {
  const end = bytes.indexOf('\r\n\r\n');
  return { head: bytes.subarray(0, end).toString('latin1'), body: bytes.subarray(end + 4) };
}

test('clients that ask for a large file and stop reading are cut off after the stall bound, and others are served throughout',
  { skip: !process.platform.startsWith('linux') && 'descriptors are counted in /proc', timeout: 180000 },
  async (t) => {
    // Far more than the socket buffers on both sides take in (loopback
    // buffers grow to tens of MiB), so that every reply stalls.
    const size = 256 * 1024 * 1024;
    const folder = sparseFolder('stalled', 'big.data', size);
    const server = await startServer(folder, serverScript, { stallSeconds: 3 });
    const pid = server.process.pid;
    assert.equal((await ask(server.port, '/small.html')).status, 200);
    const idle = openDescriptors(pid);
    const count = 50;
    const mb = (bytes) => (bytes / 1024 / 1024).toFixed(1);

    // Two waves: the second shows that what the first held came back.
    const memoryAfter = [];
    for (const wave of [1, 2]) {
      const stalled = await Promise.all(Array.from({ length: count }, () => rawClient(server.port, get('/big.data'))));
      // While each holds its socket and its file, others are answered.
      assert.ok(openDescriptors(pid) >= idle + count, `wave ${wave}: the stalled replies are under way`);
      for (let i = 0; i < 3; ++i) assert.equal((await ask(server.port, '/small.html')).status, 200);
      await until(() => openDescriptors(pid) <= idle + 1, `wave ${wave}: the stalled clients' descriptors returned`);
      memoryAfter.push(memory(pid, 'VmRSS'));
      // Cut off: each has less than its reply promised, then the end.
      for (const client of stalled) client.resume();
      for (const bytes of await Promise.all(stalled.map((client) => client.closed))) {
        const { head, body } = splitReply(bytes);
        assert.match(head, new RegExp(`^HTTP/1.1 200 OK\r\n[^]*Content-Length: ${size}\r\n`, 'i'));
        assert.ok(body.length < size, `wave ${wave}: ${body.length} bytes of ${size}`);
      }
    }
    t.diagnostic(`resident memory ${mb(memoryAfter[0])} MiB after ${count} stalled clients were cut off, ` +
                 `${mb(memoryAfter[1])} MiB after ${count} more`);
    assert.ok(memoryAfter[1] < memoryAfter[0] * 1.25 + 16 * 1024 * 1024, 'the second wave took new memory');
    assert.equal((await ask(server.port, '/small.html')).status, 200);
    server.process.kill();
  });

test('a file cut short while it is served ends its connection, so a pipelined request after it is never answered inside its body',
  async () => {
    const size = 64 * 1024 * 1024;
    const folder = sparseFolder('shrinking', 'shrinking.data', size);
    const server = await startServer(folder);
    // Two requests at once on one kept-alive connection; the file is cut
    // to 1 MiB once its reply has begun, while the server waits for the
    // client to read.
    const client = await rawClient(server.port, get('/shrinking.data') + get('/small.html'));
    truncateSync(join(folder, 'shrinking.data'), 1024 * 1024);
    client.resume();
    const { head, body } = splitReply(await client.closed);
    assert.match(head, new RegExp(`^HTTP/1.1 200 OK\r\n[^]*Content-Length: ${size}\r\n`, 'i'));
    assert.ok(body.length < size, `${body.length} bytes of ${size}`);
    assert.equal(body.indexOf('HTTP/1.1'), -1, 'the second reply appears inside the first one\'s body');
    // The server itself goes on.
    assert.equal((await ask(server.port, '/small.html')).status, 200);
    server.process.kill();
  });
