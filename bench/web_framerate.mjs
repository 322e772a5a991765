// The page's frame rate in headless Chromium and Firefox ESR with software
// WebGL, in each against
// the yardstick of bench/empty_loop.cpp built as a page of its own (the same
// GLUT window and display mode as the program, a frame that only clears and swaps,
// the same function as display and idle callback): alternated, each run in a
// fresh page, so that the ratio program/empty comes from one sitting in one
// browser. Each browser has its own sitting. Both pages run GLUT's idle loop as emscripten makes it, a timer
// of at least 4 ms, so the yardstick shows what that loop allows and the
// ratio what the program's frame costs within it.
//
// A frame is a clear of the canvas (every frame of either page makes
// exactly one), counted by the driver's wrapper (page.countFrames).
// Run by tools/web.sh framerate [ROUNDS] [chromium|firefox] (both when
// none is named, Chromium first), under an X display; BUMPMAP_RUN_SECONDS
// (default 5) and BUMPMAP_WARMUP_SECONDS (default 1) set each run's window.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, launchBrowser } from '../tools/browser/browser.mjs';
import { servePage } from '../tools/serve_page.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const rounds = Number(process.argv[2] || 5);
const chosen = process.argv.slice(3);
const runSeconds = Number(process.env.BUMPMAP_RUN_SECONDS || 5);
const warmupSeconds = Number(process.env.BUMPMAP_WARMUP_SECONDS || 1);

const sleep = (seconds) => new Promise((done) => setTimeout(done, seconds * 1000));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b), n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};

const program = await servePage(join(root, 'build-web'));
const empty = await servePage(join(root, 'build-web-cmake/empty-loop-page'));


// The times of a page's first frame and of its first draw, from the start of
// its navigation: when its canvas is first cleared, and when the first
// triangles are handed to WebGL (the emulation draws quads as indexed
// triangles). The empty page draws nothing: its first frame is its whole
// frame, and stands for its first draw.
const firstFrameClock = `(() => {
  const proto = WebGLRenderingContext.prototype;
  const mark = (name, key) => {
    const call = proto[name];
    proto[name] = function (...args) {
      if (window[key] === undefined) window[key] = performance.now();
      return call.apply(this, args);
    };
  };
  mark('clear', 'bumpmapFirstFrame');
  mark('drawArrays', 'bumpmapFirstDraw');
  mark('drawElements', 'bumpmapFirstDraw');
})();`;

// The pixel probe asked all the while: the pointer moved over the cube every
// 20 ms, so that the probe reads back as often as it ever does (four times a
// second).
const probing = `(() => {
  const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
  let step = 0;
  setInterval(() => {
    step = (step + 1) % 200;
    canvas.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, pointerType: 'mouse',
      clientX: box.left + 300 + step + 0.5, clientY: box.top + 300.5 }));
  }, 20);
})()`;
// The program's page as it opens (the program's own frame, the explorer
// idle beside it), and with the explorer's frame drawing (the light moved,
// so that the light vectors are made again every frame).
const pages = [
  { key: 'empty', name: 'empty loop', url: empty.url },
  { key: 'program', name: 'program', url: program.url },
  { key: 'explorer', name: 'explorer', url: `${program.url}?light=-1.5,0.5` },
  // The tangent frames' lines and the light vectors' drawn over the turning
  // cube, the probe asked, and both.
  { key: 'lines', name: 'lines', url: `${program.url}?frames&vectors` },
  { key: 'probe', name: 'probe', url: program.url, during: probing },
  { key: 'both', name: 'lines+probe', url: `${program.url}?frames&vectors`, during: probing },
];

for (const engine of chosen.length ? chosen : engines) {
  if (!engines.includes(engine)) throw new Error(`no such engine: ${engine} (${engines.join(' or ')})`);
  const browser = await launchBrowser({ engine });
  // Frames a second over the measuring window of one fresh page, and the
  // milliseconds to its first frame.
  async function measure({ url, during }, showRenderer) {
    const page = await browser.newPage();
    try {
      await page.countFrames();
      await page.beforeScripts(firstFrameClock);
      await page.goto(url);
      await page.waitFor('window.bumpmapFrames > 0');
      if (during) await page.evaluate(during);
      if (showRenderer) {
        console.log('renderer:', await page.evaluate(`(() => { const gl = Module.ctx;
          const info = gl.getExtension('WEBGL_debug_renderer_info');
          return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER); })()`));
      }
      await sleep(warmupSeconds);
      const start = await page.evaluate('[window.bumpmapFrames, performance.now()]');
      await sleep(runSeconds);
      const end = await page.evaluate('[window.bumpmapFrames, performance.now()]');
      if (page.errors.length) throw new Error(`${url}: ${page.errors.join('; ')}`);
      const [firstFrame, firstDraw] = await page.evaluate('[window.bumpmapFirstFrame, window.bumpmapFirstDraw ?? window.bumpmapFirstFrame]');
      return { fps: ((end[0] - start[0]) * 1000) / (end[1] - start[1]), firstFrame, firstDraw };
    } finally {
      await page.close();
    }
  }

  console.log(browser.product);
  const results = [];
  for (let round = 1; round <= rounds; ++round) {
    const result = {};
    for (const p of pages) result[p.key] = await measure(p, round === 1 && p.key === 'empty');
    results.push(result);
    console.log(`round ${round}: ` + pages.map((p) => `${p.name} ${result[p.key].fps.toFixed(1)} fps ` +
      `(first frame ${result[p.key].firstFrame.toFixed(0)} ms, first draw ${result[p.key].firstDraw.toFixed(0)} ms)`).join(', ') +
      `, ratios ${pages.slice(1).map((p) => (result[p.key].fps / result.empty.fps).toFixed(3)).join(' ')}`);
  }
  await browser.close();

  const values = (key, field) => results.map((r) => r[key][field]);
  const range = (list, digits) => `${Math.min(...list).toFixed(digits)} to ${Math.max(...list).toFixed(digits)}`;
  for (const p of pages) {
    const fps = values(p.key, 'fps'), first = values(p.key, 'firstFrame'), draw = values(p.key, 'firstDraw');
    console.log(`${p.name.padEnd(11)}: median ${median(fps).toFixed(1)} fps (${range(fps, 1)}), ` +
      `first frame median ${median(first).toFixed(0)} ms (${range(first, 0)}), ` +
      `first draw median ${median(draw).toFixed(0)} ms (${range(draw, 0)})`);
  }
  for (const p of pages.slice(1)) {
    const ratios = results.map((r) => r[p.key].fps / r.empty.fps);
    const firstRatios = results.map((r) => r[p.key].firstFrame / r.empty.firstFrame);
    const drawRatios = results.map((r) => r[p.key].firstDraw / r.empty.firstDraw);
    console.log(`${p.name.padEnd(11)}: frame rate ratio to the empty loop median ${median(ratios).toFixed(3)} ` +
      `(${range(ratios, 3)}), first frame ratio median ${median(firstRatios).toFixed(2)}, ` +
      `first draw ratio median ${median(drawRatios).toFixed(2)} (${range(drawRatios, 2)}) over ${rounds} rounds`);
  }
  const frameCost = (key) => (1000 / median(values(key, 'fps'))).toFixed(3);
  console.log(`frame cost : ${pages.map((p) => `${p.name} ${frameCost(p.key)} ms`).join(', ')}`);
  console.log('');
}
program.server.close();
empty.server.close();
