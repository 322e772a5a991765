// Debian's two browsers, headless, driven the same way: Chromium over its
// DevTools protocol (through a pipe) and Firefox ESR over WebDriver BiDi,
// both through puppeteer-core, pinned in package.json beside this file and
// installed from its lockfile by tools/web.sh (no browser is downloaded; the
// browsers are Debian's own). The page's tests, its frame-rate benchmark and
// the picture of the page (tools/web_picture.mjs) all drive them through it. WebGL is software in both: SwiftShader in
// Chromium, Mesa's llvmpipe in Firefox. Each browser starts with a fresh
// profile of its own, removed when it closes; the network stays untouched.
//
// The API, the same for both engines:
//
//   launchBrowser({ engine, windowSize, webgl })   engine 'chromium' (default) or
//                   'firefox'; webgl false switches WebGL off, as a user may
//     -> { engine, product, newPage(), close() }
//   await browser.newPage() -> page, a fresh tab in a context of its own
//     page.errors     uncaught exceptions (texts)
//     page.console    console calls: { type, text }, type 'log', 'info',
//                     'warning', 'error', 'assert', ...
//     page.log        the browser's own reports: { level, source, text, url }:
//                     failed loads in both engines (source 'network'), and in
//                     Chromium its log (WebGL's complaints, source 'rendering')
//     page.dialogs    alert/confirm/prompt boxes: { type, message, at };
//                     each is answered with OK, as a user would
//     page.runtimePrints  what the emscripten runtime printed through its own
//                     channel (Module.printErr): its notices, not the program's
//                     output, which goes to the page's console area
//     page.beforeScripts(source)  runs source before the page's own scripts on every load
//     page.countFrames()  counts the canvas's clears in window.bumpmapFrames
//     page.goto(url)      loads url and waits for its load event
//     page.evaluate(expression)   the value of an expression (promises awaited)
//     page.waitFor(expression, seconds = 30)   polls until it is true
//     page.screenshot(what?)  a PNG of the page, of one element's box (a CSS
//                     selector), or of a box { x, y, width, height } in CSS pixels
//     page.press(key)     presses and lets go of a key, as a user does
//                     ('Tab', 'Space', 'Enter', 'ArrowRight', ...)
//     page.chooseFile(selector, path)  puts a file in a file input, as a user
//                     choosing it does (its change event follows)
//     page.close()
//
// Where the engines differ, and what the driver does about it:
//
//   | what                     | Chromium                  | Firefox ESR                     |
//   |--------------------------|---------------------------|---------------------------------|
//   | WebGL when headless      | SwiftShader, no display   | llvmpipe through the X display: |
//   |                          |                           | none without one (refused here) |
//   | the browser's own log    | Log.entryAdded (DevTools) | nothing over WebDriver BiDi     |
//   | WebGL's complaints       | in that log ('rendering') | its web console only, which     |
//   |                          |                           | BiDi does not carry: the tests  |
//   |                          |                           | read WebGL's error flag in both |
//   | failed loads             | 'response' events, and    | 'response' and 'requestfailed'  |
//   |                          | DevTools' loadingFailed   | events                          |
//   |                          | unless every byte came    |                                 |
//   | an exception's text      | "Name: message"           | the same, once the name that    |
//   |                          |                           | BiDi puts in the message is off |
//
// For a developer: BUMPMAP_BROWSER_VISIBLE=1 shows the window instead.
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const require = createRequire(new URL('./package.json', import.meta.url));
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch (error) {
  throw new Error('puppeteer-core is not installed: run tools/web.sh test, which installs it ' +
    `(npm ci in tools/browser/)\n${error.message}`);
}

export const engines = ['chromium', 'firefox'];

const executables = {
  chromium: process.env.CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.FIREFOX || '/usr/bin/firefox-esr',
};

// Counts a WebGL page's frames in window.bumpmapFrames, as clears of its
// canvas: each frame of the program, and of the empty loop, clears it once.
// A clear of a framebuffer of the page's own (the pixel probe's) is not the
// canvas's, and not counted. It stands in front of the page's own scripts,
// as the desktop's frame counter is preloaded into the program; the page
// carries no counter.
const frameCounter = `(() => {
  const proto = WebGLRenderingContext.prototype, clear = proto.clear, bind = proto.bindFramebuffer;
  let offscreen = false;
  window.bumpmapFrames = 0;
  proto.bindFramebuffer = function (target, framebuffer) {
    offscreen = framebuffer !== null;
    return bind.call(this, target, framebuffer);
  };
  proto.clear = function (mask) {
    if (!offscreen) window.bumpmapFrames += 1;
    return clear.call(this, mask);
  };
})();`;

// The emscripten runtime prints its own notices (that it emulates fixed-
// function GL, that a GL call is a stub) through Module.printErr, or the
// console when the page sets none: console.warn in one release, console.error
// in a later one. Given a printErr of its own before the page's scripts run,
// every such print, whatever its text and whichever release, is held apart
// from the console, where only the page's and the browser's own reports are
// left. The runtime's faults do not hide there: an abort prints its reason
// and then throws, which page.errors gets.
const runtimeChannel = `(() => {
  window.bumpmapRuntimePrints = [];
  window.Module = { printErr: (text) => { window.bumpmapRuntimePrints.push(String(text)); } };
})();`;

function chromiumOptions(profile, windowSize, webgl) {
  const args = [
    ...(webgl ? ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'] : ['--disable-webgl']),
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--no-default-browser-check', '--mute-audio',
    '--hide-scrollbars', `--window-size=${windowSize}`,
  ];
  // Chromium's own sandbox refuses to start as root; only then is it left out.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return { browser: 'chrome', pipe: true, args, ignoreDefaultArgs: ['--enable-automation'] };
}

function firefoxOptions(profile, windowSize, webgl) {
  const [width, height] = windowSize.split(',');
  return {
    browser: 'firefox',
    args: [`--width=${width}`, `--height=${height}`],
    extraPrefsFirefox: {
      // WebGL on a software renderer, which Firefox would otherwise refuse
      // as a driver it does not trust; or no WebGL at all.
      'webgl.force-enabled': webgl,
      'webgl.disabled': !webgl,
      // Stay off the network: no updates, no telemetry, no start page.
      'app.update.enabled': false,
      'browser.startup.homepage_override.mstone': 'ignore',
      'datareporting.policy.dataSubmissionEnabled': false,
      'toolkit.telemetry.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
    },
  };
}

export async function launchBrowser({ engine = 'chromium', windowSize = '1000,1000', webgl = true } = {}) {
  if (!engines.includes(engine)) throw new Error(`no such engine: ${engine} (${engines.join(' or ')})`);
  // Firefox draws WebGL through the X display even headless: without one it
  // has no WebGL at all. tools/web.sh runs the tests under tools/with_display.sh.
  if (engine === 'firefox' && !process.env.DISPLAY) {
    throw new Error('Firefox needs an X display for WebGL, even headless: run under tools/with_display.sh');
  }
  const profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), `bumpmap-${engine}-`));
  const options = (engine === 'firefox' ? firefoxOptions : chromiumOptions)(profile, windowSize, webgl);
  let browser;
  try {
    browser = await puppeteer.launch({
      ...options,
      executablePath: executables[engine],
      headless: process.env.BUMPMAP_BROWSER_VISIBLE !== '1',
      userDataDir: profile,
      dumpio: false,
      protocolTimeout: 120000,
    });
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  const product = `${engine === 'firefox' ? 'Firefox' : 'Chromium'} ${(await browser.version()).replace(/^[^/]*\//, '')}`;

  async function newPage() {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    const page = { errors: [], console: [], log: [], dialogs: [], runtimePrints: [], engine };

    // Firefox's errors come with their name in the message already.
    tab.on('pageerror', (error) => page.errors.push(error instanceof Error && !error.message.startsWith(`${error.name}: `)
      ? `${error.name}: ${error.message}` : (error instanceof Error ? error.message : String(error))));
    tab.on('dialog', (dialog) => {
      page.dialogs.push({ type: dialog.type(), message: dialog.message(), at: Date.now() });
      dialog.accept().catch(() => {});
    });
    const failedLoad = (text, url) => page.log.push({ level: 'error', source: 'network', text, url });
    if (engine === 'firefox') tab.on('requestfailed', (request) => failedLoad(request.failure()?.errorText || 'failed', request.url()));
    tab.on('response', (response) => {
      if (response.status() >= 400) {
        page.log.push({ level: 'error', source: 'network', text: `${response.status()} ${response.statusText()}`, url: response.url() });
      }
    });
    // Chromium's own log (failed loads, what the GPU process and WebGL
    // report) has no counterpart in WebDriver BiDi, and puppeteer would hand
    // it over as console calls without saying which is which: in Chromium
    // both are read from the DevTools protocol itself. Firefox puts its
    // WebGL warnings on the console.
    let session = null;
    if (engine === 'chromium') {
      session = await tab.createCDPSession();
      session.on('Runtime.consoleAPICalled', (p) => {
        page.console.push({ type: p.type, text: p.args.map((a) => a.value ?? a.description).join(' ') });
      });
      session.on('Log.entryAdded', ({ entry }) => {
        if (entry.source === 'network') return;  // 'response' above and loadingFailed below report those
        page.log.push({ level: entry.level, source: entry.source, text: entry.text, url: entry.url });
      });
      // A load that ends after every byte of its answer has arrived has not
      // failed. Once the page has read a body whole, Chromium lets go of its
      // request; when the network's word that the answer is complete comes
      // after that (on a busy machine it does, for the larger picture), the
      // protocol calls the load cancelled, net::ERR_ABORTED, although the
      // page has every byte and uses them.
      const loads = new Map();  // requestId -> { url, length (of a 200 answer), arrived }
      session.on('Network.requestWillBeSent', ({ requestId, request }) => {
        loads.set(requestId, { url: request.url, length: NaN, arrived: 0 });
      });
      session.on('Network.responseReceived', ({ requestId, response }) => {
        const load = loads.get(requestId);
        const length = Object.entries(response.headers).find(([name]) => name.toLowerCase() === 'content-length');
        if (load && response.status === 200 && length) load.length = Number(length[1]);
      });
      session.on('Network.dataReceived', ({ requestId, dataLength }) => {
        const load = loads.get(requestId);
        if (load) load.arrived += dataLength;
      });
      session.on('Network.loadingFailed', ({ requestId, errorText }) => {
        const load = loads.get(requestId);
        if (load && load.arrived === load.length) return;
        failedLoad(errorText, load?.url);
      });
      await Promise.all(['Runtime.enable', 'Log.enable', 'Network.enable'].map((method) => session.send(method)));
    } else {
      tab.on('console', (message) => {
        const type = message.type() === 'warn' ? 'warning' : message.type();
        page.console.push({ type, text: message.text() });
      });
    }

    page.beforeScripts = (source) => tab.evaluateOnNewDocument(source);
    page.countFrames = () => page.beforeScripts(frameCounter);
    await page.beforeScripts(runtimeChannel);
    page.goto = async (url) => {
      await tab.goto(url, { waitUntil: 'load', timeout: 60000 });
    };
    const readRuntimePrints = async () => {
      const prints = await tab.evaluate('window.bumpmapRuntimePrints || []').catch(() => null);
      if (prints) page.runtimePrints = prints;
    };
    page.evaluate = async (expression) => {
      try {
        const value = await tab.evaluate(expression);
        await readRuntimePrints();
        return value;
      } catch (error) {
        throw new Error(`${expression}: ${error.message}`);
      }
    };
    // A page that reloads itself (the explorer does, for the user's own
    // pictures) tears down the document an evaluation runs in: what is waited
    // for is then simply not there yet, and the next try asks the new one.
    // The new document may also be met while it is still being read, before
    // the elements an expression names exist (getElementById(...) is null):
    // the expression is asked only of a document that has been read whole
    // and has run its scripts, so that an error it throws is a real one.
    const navigatedAway = /context was destroyed|navigat|destroyed before|no such frame|detached/i;
    page.waitFor = async (expression, seconds = 30) => {
      const until = Date.now() + seconds * 1000;
      for (;;) {
        const met = await page.evaluate(`document.readyState !== 'loading' && Boolean(${expression})`).catch((error) => {
          if (navigatedAway.test(error.message) && Date.now() <= until) return false;
          throw error;
        });
        if (met) return;
        if (Date.now() > until) throw new Error(`timed out after ${seconds} s waiting for ${expression}`);
        await new Promise((done) => setTimeout(done, 50));
      }
    };
    page.screenshot = async (what) => {
      const options = { type: 'png' };
      if (typeof what === 'object') {
        options.clip = what;
      } else if (what) {
        const selector = what;
        const box = await page.evaluate(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height }; })()`);
        options.clip = box;
      }
      return Buffer.from(await tab.screenshot(options));
    };
    page.press = (key) => tab.keyboard.press(key === 'Space' ? ' ' : key);
    page.chooseFile = async (selector, path) => {
      const input = await tab.$(selector);
      if (!input) throw new Error(`no ${selector} on the page`);
      await input.uploadFile(path);
    };
    let closed = false;
    page.close = async () => {
      if (closed) return;
      closed = true;
      await readRuntimePrints();
      await session?.detach().catch(() => {});
      await tab.close().catch(() => {});
      await context.close().catch(() => {});
    };
    return page;
  }

  async function close() {
    await browser.close().catch(() => {});
    rmSync(profile, { recursive: true, force: true });
  }

  return { engine, product, newPage, close };
}
