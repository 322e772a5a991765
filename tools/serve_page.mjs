// Serves a folder over HTTP on 127.0.0.1 only: the web page of tools/web.sh
// (build-web/), or a scratch copy of it in the browser tests. Every answer
// says not to cache it, so that a picture swapped in the folder is the one
// the next load reads.
//
//   node tools/serve_page.mjs FOLDER [PORT]    PORT 0 (the default) takes a free one
//
// Only regular files whose real path (every link followed) lies inside the
// folder's real path are served, streamed from the file; GET and HEAD only.
// Whatever else a request names - a missing file, a folder, a `..` in any
// spelling, a backslash or NUL, a link that leads out, a device or a FIFO -
// is answered 404 alike, so that a request learns nothing about what lies
// outside. A bad folder or port, at the start, is one line and status 2.
//
// A client cannot hold the server: a response that sends nothing for
// `stallSeconds` (30) - its client has stopped reading - is cut off, and its
// memory and descriptors (the socket's and the file's) are returned; and a
// reply whose file gives fewer bytes than its Content-Length promised (the
// file was cut short meanwhile) ends its connection, so that a client on a
// kept-alive connection never reads the next reply as the rest of this one.
import { createServer } from 'node:http';
import { constants, existsSync, realpathSync } from 'node:fs';
import { open, readlink, realpath, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import { Transform } from 'node:stream';
import { pipeline } from 'node:stream/promises';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
};

// What servePage rejects with when it cannot start: the message is the one
// line the command prints.
export class ServeError extends Error {}

// The path a request names below the folder (a folder's index.html for a
// path ending in '/'), or null for one that cannot name a file inside it.
// The URL parser has already folded `.`, `..`, their %2e forms and
// backslashes against the root; a `.` or `..`, backslash or NUL that
// decoding brings out afterwards (from %2f, %5c, %00) has no place in a
// file name here.
function requestPath(url) {
  let path;
  try {
    const parsed = url.startsWith('/') ? new URL(`http://localhost${url}`) : new URL(url);
    if (parsed.protocol !== 'http:') return null;
    path = decodeURIComponent(parsed.pathname);
  } catch {
    return null;
  }
  if (/[\\\0]/.test(path) || path.split('/').some((part) => part === '..' || part === '.')) return null;
  return path.endsWith('/') ? path + 'index.html' : path;
}

function within(root, path) {
  return path === root || path.startsWith(root.endsWith(sep) ? root : root + sep);
}

// Where the kernel tells the path of an open descriptor (Linux, /proc mounted).
const descriptorPaths = existsSync('/proc/self/fd') ? '/proc/self/fd' : null;

// The errors that say a request names nothing servable (ENXIO: a socket).
const notThere = new Set(['ENOENT', 'ENOTDIR', 'ELOOP', 'ENAMETOOLONG', 'EACCES', 'EPERM', 'ENXIO', 'ENODEV']);

// Opens the file a request names, or resolves to null if it must not be
// served. The real path is checked before opening, and where the kernel
// tells it once more on the open descriptor itself, so that a link swapped
// in between cannot lead out. O_NONBLOCK: opening a FIFO would otherwise
// wait for a writer.
async function openFile(root, path) {
  let real, file;
  try {
    real = await realpath(join(root, path));
    if (!within(root, real)) return null;
    file = await open(real, constants.O_RDONLY | constants.O_NONBLOCK);
  } catch (error) {
    if (notThere.has(error.code)) return null;
    throw error;  // out of descriptors, say: not the client's fault, 500
  }
  try {
    const opened = descriptorPaths ? await readlink(`${descriptorPaths}/${file.fd}`) : real;
    const info = await file.stat();
    if (within(root, opened) && info.isFile()) return { file, size: info.size, type: types[extname(path)] };
  } catch {
    // refused below
  }
  await file.close();
  return null;
}

// How long a response may go without sending a byte. A browser that reads,
// however slowly, never comes near it; a client that asks for a file and
// stops reading would otherwise hold the socket, the file and their
// buffers for ever.
const stallSeconds = 30;

// Passes the file's bytes on, and fails the transfer at its end unless they
// were exactly the `size` promised: the pipeline then destroys the response
// instead of ending it.
function promisedLength(size) {
  let sent = 0;
  return new Transform({
    transform(chunk, encoding, done) {
      sent += chunk.length;
      done(null, chunk);
    },
    flush(done) {
      done(sent === size ? null : new Error(`the file gave ${sent} of the ${size} bytes promised`));
    },
  });
}

function checkPort(port) {
  const text = String(port);
  const number = /^\d{1,5}$/.test(text) ? Number(text) : NaN;
  if (!(number <= 65535)) throw new ServeError(`invalid port "${text}": a whole number from 0 to 65535`);
  return number;
}

async function checkFolder(folder) {
  let real;
  try {
    real = await realpath(folder);
    if (!(await stat(real)).isDirectory()) throw new ServeError(`${folder}: not a folder`);
  } catch (error) {
    if (error instanceof ServeError) throw error;
    const reason = { ENOENT: 'no such folder', ENOTDIR: 'no such folder', EACCES: 'not readable (Permission denied)' };
    throw new ServeError(`${folder}: ${reason[error.code] || error.message}`);
  }
  return real;
}

function listenError(error, port) {
  const where = `127.0.0.1:${port}`;
  if (error.code === 'EADDRINUSE') return new ServeError(`port ${port} on 127.0.0.1 is in use`);
  if (error.code === 'EACCES') return new ServeError(`${where}: not allowed to listen there (Permission denied)`);
  return new ServeError(`${where}: cannot listen (${error.code || error.message})`);
}

// Every answer says not to cache it (see the top).
function answer(request, response, status, text, more = {}) {
  response.writeHead(status, { 'Cache-Control': 'no-store', 'Content-Type': 'text/plain; charset=utf-8', ...more });
  response.end(request.method === 'HEAD' ? undefined : text);
}

async function answerRequest(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(request, response, 405, 'Method not allowed\n', { Allow: 'GET, HEAD' });
    return;
  }
  const path = requestPath(request.url);
  const found = path === null ? null : await openFile(root, path);
  if (found === null) {
    answer(request, response, 404, 'Not found\n');
    return;
  }
  const { file, size, type } = found;
  response.writeHead(200, {
    'Cache-Control': 'no-store',
    'Content-Type': type || 'application/octet-stream',
    'Content-Length': size,
  });
  if (request.method === 'HEAD' || size === 0) {
    await file.close();
    response.end();
    return;
  }
  // As many bytes as Content-Length promised, however the file grows; a
  // client that goes away, or a file cut short meanwhile, ends the
  // transfer and its connection (the client sees it short) and closes the
  // file.
  try {
    await pipeline(file.createReadStream({ start: 0, end: size - 1 }), promisedLength(size), response);
  } catch {
    response.destroy();
  }
}

// Starts serving; resolves to the server and its address, for instance
// http://127.0.0.1:8000/. Rejects with a ServeError for a folder that is not
// one or a port that cannot be had. `options.stallSeconds` sets the stall
// bound (the tests shorten it).
export async function servePage(folder, port = 0, options = {}) {
  port = checkPort(port);
  const root = await checkFolder(folder);
  const server = createServer((request, response) => {
    answerRequest(root, request, response).catch(() => {
      if (response.headersSent) response.destroy();
      else answer(request, response, 500, 'Server error\n');
    });
  });
  // A socket with no traffic either way for this long is destroyed: with no
  // 'timeout' listener, that is what the server does with it. Between
  // requests, the shorter keep-alive timeout closes it first.
  server.setTimeout((options.stallSeconds ?? stallSeconds) * 1000);
  await new Promise((done, fail) => {
    const failed = (error) => fail(listenError(error, port));
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', failed);
      done();
    });
  });
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Run as a command, not imported: compared as real paths, since node names
// its main module by its real path, and a URL spells a space as %20.
function isMain() {
  try {
    return realpathSync(process.argv[1]) === fileURLToPath(import.meta.url);
  } catch {
    return false;
  }
}

if (isMain()) {
  const [folder, port = '0', ...rest] = process.argv.slice(2);
  if (!folder || rest.length) {
    console.error('usage: node tools/serve_page.mjs FOLDER [PORT]');
    process.exit(2);
  }
  try {
    const { url } = await servePage(folder, port);
    console.log(`Serving ${resolve(folder)} at ${url} (Ctrl-C stops)`);
  } catch (error) {
    if (!(error instanceof ServeError)) throw error;
    console.error(`serve_page: ${error.message}`);
    process.exit(2);
  }
}
