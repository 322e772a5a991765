// The page's frame rate in headless Chromium and Firefox ESR with software
// WebGL, in each against
// the yardstick of bench/empty_loop.cpp built as a page of its own (the same
// 800x600 GLUT window and display mode, a frame that only clears and swaps,
// the same function as display and idle callback): alternated, each run in a
// fresh page, so that the ratio program/empty comes from one sitting in one
// browser. Each browser has its own sitting. Both pages run GLUT's idle loop as emscripten makes it, a timer
// of at least 4 ms, so the yardstick shows what that loop allows and the
// ratio what the program's frame costs within it.
//
// A frame is a clear of the canvas (every frame of either page makes
// exactly one), counted by the driver's wrapper (page.countFrames).
// Run by tools/web.sh framerate [ROUNDS] [chromium|firefox] (both when
// none is named, Chromium first), under an X display; RUN_SECONDS (default 5) and
// WARMUP_SECONDS (default 1) set each run's window.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines, launchBrowser } from '../tools/browser.mjs';
import { servePage } from '../tools/serve_page.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const rounds = Number(process.argv[2] || 5);
const chosen = process.argv.slice(3);
const runSeconds = Number(process.env.RUN_SECONDS || 5);
const warmupSeconds = Number(process.env.WARMUP_SECONDS || 1);

const sleep = (seconds) => new Promise((done) => setTimeout(done, seconds * 1000));
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b), n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};

const program = await servePage(join(root, 'build-web'));
const empty = await servePage(join(root, 'build-web-cmake/empty-loop-page'));

for (const engine of chosen.length ? chosen : engines) {
  if (!engines.includes(engine)) throw new Error(`no such engine: ${engine} (${engines.join(' or ')})`);
  const browser = await launchBrowser({ engine });
  // Frames a second over the measuring window of one fresh page.
  async function measure(url, showRenderer) {
    const page = await browser.newPage();
    try {
      await page.countFrames();
      await page.goto(url);
      await page.waitFor('window.bumpmapFrames > 0');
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
      return ((end[0] - start[0]) * 1000) / (end[1] - start[1]);
    } finally {
      await page.close();
    }
  }

  console.log(browser.product);
  const results = [];
  for (let round = 1; round <= rounds; ++round) {
    const emptyFps = await measure(empty.url, round === 1);
    const programFps = await measure(program.url, false);
    results.push({ emptyFps, programFps, ratio: programFps / emptyFps });
    console.log(`round ${round}: empty ${emptyFps.toFixed(1)} fps, program ${programFps.toFixed(1)} fps, ratio ${(programFps / emptyFps).toFixed(3)}`);
  }
  await browser.close();

  const range = (key) => {
    const values = results.map((r) => r[key]);
    return `${Math.min(...values).toFixed(key === 'ratio' ? 3 : 1)} to ${Math.max(...values).toFixed(key === 'ratio' ? 3 : 1)}`;
  };
  const emptyMedian = median(results.map((r) => r.emptyFps)), programMedian = median(results.map((r) => r.programFps));
  console.log(`\nempty loop : median ${emptyMedian.toFixed(1)} fps (${range('emptyFps')})`);
  console.log(`program    : median ${programMedian.toFixed(1)} fps (${range('programFps')})`);
  console.log(`ratio      : median ${median(results.map((r) => r.ratio)).toFixed(3)} (${range('ratio')}) over ${rounds} rounds`);
  console.log(`frame cost : program ${(1000 / programMedian).toFixed(3)} ms, empty ${(1000 / emptyMedian).toFixed(3)} ms`);
  console.log('');
}
program.server.close();
empty.server.close();
