// Headless Chromium driven through its DevTools protocol over a pipe (no
// socket, no packages): Chromium reads commands on its descriptor 3 and
// answers on 4, each message JSON ended by a NUL byte. WebGL is software
// (SwiftShader), and the browser starts with a fresh profile of its own that
// is removed when it closes; the network stays untouched.
import { spawn } from 'node:child_process';
import { mkdtempSync, openSync, rmSync, closeSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// Counts a WebGL page's frames in window.bumpmapFrames, as clears of its
// canvas: each frame of the program, and of the empty loop, clears it once.
// It stands in front of the page's own scripts, as the desktop's frame
// counter is preloaded into the program; the page carries no counter.
const frameCounter = `(() => {
  const clear = WebGLRenderingContext.prototype.clear;
  window.bumpmapFrames = 0;
  WebGLRenderingContext.prototype.clear = function (mask) {
    window.bumpmapFrames += 1;
    return clear.call(this, mask);
  };
})();`;

export async function launchBrowser({ windowSize = '1000,1000' } = {}) {
  const profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'bumpmap-chromium-'));
  const log = openSync(join(profile, 'chromium.log'), 'a');
  const flags = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--no-default-browser-check', '--mute-audio',
    '--hide-scrollbars', `--window-size=${windowSize}`, `--user-data-dir=${profile}`,
    '--remote-debugging-pipe',
  ];
  // Chromium's own sandbox refuses to start as root; only then is it left out.
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const child = spawn(chromium, [...flags, 'about:blank'], { stdio: ['ignore', log, log, 'pipe', 'pipe'] });
  closeSync(log);
  const toBrowser = child.stdio[3], fromBrowser = child.stdio[4];

  let nextId = 1;
  const pending = new Map();
  const listeners = new Set();
  let buffered = '';
  fromBrowser.on('data', (chunk) => {
    buffered += chunk.toString('utf8');
    let end;
    while ((end = buffered.indexOf('\0')) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id !== undefined && pending.has(message.id)) {
        const { done, fail, method } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) fail(new Error(`${method}: ${message.error.message}`));
        else done(message.result);
      } else {
        for (const listener of listeners) listener(message);
      }
    }
  });
  const exited = new Promise((done) => child.once('exit', done));
  exited.then(() => {
    for (const { fail, method } of pending.values()) fail(new Error(`${method}: the browser has gone`));
    pending.clear();
  });

  function send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((done, fail) => {
      pending.set(id, { done, fail, method });
      toBrowser.write(JSON.stringify(message) + '\0');
    });
  }

  // A tab in a browser context of its own (its own cache and storage), with
  // everything it reports collected: uncaught exceptions, console calls, the
  // browser's log (failed loads, WebGL's complaints) and dialogs, which are
  // answered with OK as a user would.
  async function newPage() {
    const { browserContextId } = await send('Target.createBrowserContext');
    const { targetId } = await send('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = {
      errors: [], console: [], log: [], dialogs: [],
      send: (method, params) => send(method, params, sessionId),
    };
    const loads = [];
    const listener = (message) => {
      if (message.sessionId !== sessionId) return;
      const p = message.params;
      switch (message.method) {
        case 'Runtime.exceptionThrown':
          page.errors.push(p.exceptionDetails.exception?.description || p.exceptionDetails.text);
          break;
        case 'Runtime.consoleAPICalled':
          page.console.push({ type: p.type, text: p.args.map((a) => a.value ?? a.description).join(' ') });
          break;
        case 'Log.entryAdded':
          page.log.push({ level: p.entry.level, source: p.entry.source, text: p.entry.text, url: p.entry.url });
          break;
        case 'Page.javascriptDialogOpening':
          page.dialogs.push({ type: p.type, message: p.message, at: Date.now() });
          page.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
          break;
        case 'Page.loadEventFired':
          while (loads.length) loads.shift()();
          break;
      }
    };
    listeners.add(listener);
    await Promise.all(['Page.enable', 'Runtime.enable', 'Log.enable'].map((m) => page.send(m)));

    // Runs `source` before the page's own scripts on every load.
    page.beforeScripts = (source) => page.send('Page.addScriptToEvaluateOnNewDocument', { source });
    page.countFrames = () => page.beforeScripts(frameCounter);
    page.goto = async (url) => {
      const loaded = new Promise((done) => loads.push(done));
      const { errorText } = await page.send('Page.navigate', { url });
      if (errorText) throw new Error(`${url}: ${errorText}`);
      await loaded;
    };
    // The value of an expression in the page (promises are awaited).
    page.evaluate = async (expression) => {
      const { result, exceptionDetails } = await page.send('Runtime.evaluate', {
        expression, awaitPromise: true, returnByValue: true,
      });
      if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
      return result.value;
    };
    // Polls until the expression is true; fails after `seconds`.
    page.waitFor = async (expression, seconds = 30) => {
      const until = Date.now() + seconds * 1000;
      for (;;) {
        if (await page.evaluate(`Boolean(${expression})`)) return;
        if (Date.now() > until) throw new Error(`timed out after ${seconds} s waiting for ${expression}`);
        await new Promise((done) => setTimeout(done, 50));
      }
    };
    // A PNG of what the page shows, optionally of one element's box.
    page.screenshot = async (selector) => {
      const params = { format: 'png' };
      if (selector) {
        const box = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height }; })()`);
        params.clip = { ...box, scale: 1 };
      }
      return Buffer.from((await page.send('Page.captureScreenshot', params)).data, 'base64');
    };
    page.close = async () => {
      listeners.delete(listener);
      await send('Target.closeTarget', { targetId }).catch(() => {});
      await send('Target.disposeBrowserContext', { browserContextId }).catch(() => {});
    };
    return page;
  }

  async function close() {
    await send('Browser.close').catch(() => {});
    const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
    rmSync(profile, { recursive: true, force: true });
  }

  const { product } = await send('Browser.getVersion');
  return { product, newPage, close };
}
