// Serves a folder over HTTP on 127.0.0.1 only: the web page of tools/web.sh
// (build-web/), or a scratch copy of it in the browser tests. Every answer
// says not to cache it, so that a picture swapped in the folder is the one
// the next load reads.
//
//   node tools/serve_page.mjs FOLDER [PORT]    PORT 0 (the default) takes a free one
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.bmp': 'image/bmp',
  '.png': 'image/png',
};

// The file a request names inside `root`, or null for anything that would
// leave it.
function fileFor(root, url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return null;
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = resolve(join(root, path));
  return file === root || file.startsWith(root + sep) ? file : null;
}

// Starts serving; resolves to the server and its address, for instance
// http://127.0.0.1:8000/.
export function servePage(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const headers = { 'Cache-Control': 'no-store' };
    const file = request.method === 'GET' || request.method === 'HEAD' ? fileFor(root, request.url) : null;
    try {
      if (file === null || !(await stat(file)).isFile()) throw new Error('not a file');
      const body = await readFile(file);
      headers['Content-Type'] = types[extname(file)] || 'application/octet-stream';
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      response.writeHead(404, { ...headers, 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('Not found\n');
    }
  });
  return new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      done({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port = '0'] = process.argv.slice(2);
  if (!folder || !/^\d+$/.test(port)) {
    console.error('usage: node tools/serve_page.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const { url } = await servePage(folder, Number(port));
  console.log(`Serving ${resolve(folder)} at ${url} (Ctrl-C stops)`);
}
