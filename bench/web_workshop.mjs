// The workshop's speed in headless Chromium and Firefox ESR: from a change of
// the depth to the first frame that shows the new map, for height maps of
// 512, 1024 and 2048 pixels a side, against make_data's own time for the
// same picture and settings on this machine (the process from start to end,
// reading the PNG and writing the BMP, as bench/normal_map_bench.cpp times
// it), alternated round by round in one sitting; and the longest gap
// between the page's frames meanwhile, and while the depth slider is dragged
// through 30 positions at 60 a second, which no task on the page's thread
// can be longer than.
//
// A frame is a clear of the canvas; the map's upload is the texImage2D of its
// size. Both are timed by wrappers put in front of the page's scripts; the
// page carries no clock. The height maps are smooth noise, written by
// ImageMagick into a scratch folder.
// Run by tools/web.sh workshop [ROUNDS] [chromium|firefox] (both when none is
// named), under an X display.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

import { engines, launchBrowser } from '../tools/browser/browser.mjs';
import { servePage } from '../tools/serve_page.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const rounds = Number(process.argv[2] || 5);
const chosen = process.argv.slice(3);
const makeData = process.env.BUMPMAP_MAKE_DATA || join(root, 'build/tools/make_data/make_data');
const sides = [512, 1024, 2048];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b), n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};

const scratch = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'bumpmap-workshop-'));
process.on('exit', () => rmSync(scratch, { recursive: true, force: true }));
for (const side of sides) {
  const made = spawnSync('convert', ['-size', `${side}x${side}`, '-seed', '1', 'plasma:fractal', '-blur', '0x4',
                                     '-colorspace', 'gray', '-depth', '8', join(scratch, `${side}.png`)]);
  if (made.status !== 0) throw new Error(`convert: ${made.stderr}`);
}

// The times of the frames and of the map's uploads, in the page's clock.
const clocks = (side) => `(() => {
  window.bumpmapClears = [];
  window.bumpmapUploads = [];
  const clear = WebGLRenderingContext.prototype.clear, upload = WebGLRenderingContext.prototype.texImage2D;
  WebGLRenderingContext.prototype.clear = function (mask) {
    window.bumpmapClears.push(performance.now());
    return clear.call(this, mask);
  };
  WebGLRenderingContext.prototype.texImage2D = function (...args) {
    if (args[3] === ${side}) window.bumpmapUploads.push(performance.now());
    return upload.apply(this, args);
  };
})();`;

// The page's side of a change: the milliseconds from the depth's change to
// the first frame after its map's upload, and the longest gap between frames
// from the change to that frame.
const changeDepth = (depth) => `new Promise((done) => {
  const uploads = window.bumpmapUploads.length, start = performance.now();
  const depth = document.getElementById('depth');
  depth.value = '${depth}';
  depth.dispatchEvent(new Event('input'));
  (function wait() {
    const uploaded = window.bumpmapUploads[uploads];
    const frames = window.bumpmapClears.filter((at) => at >= start);
    const shown = uploaded !== undefined && frames.find((at) => at > uploaded);
    if (!shown) return setTimeout(wait, 1);
    let gap = frames[0] - start;
    for (let i = 1; i < frames.length && frames[i - 1] < shown; ++i) gap = Math.max(gap, frames[i] - frames[i - 1]);
    done({ latency: shown - start, gap });
  })();
})`;

// 30 positions of the slider at 60 a second, then the longest gap between
// frames until the map of the last is shown.
const dragSlider = `new Promise((done) => {
  const slider = document.getElementById('depth-slider'), start = performance.now();
  let step = 0;
  const timer = setInterval(() => {
    slider.value = String(0.3 + 0.02 * step);
    slider.dispatchEvent(new Event('input'));
    if (++step < 30) return;
    clearInterval(timer);
    const last = window.bumpmapUploads.length;
    (function wait() {
      if (window.bumpmapUploads.length === last) return setTimeout(wait, 5);
      const frames = window.bumpmapClears.filter((at) => at >= start);
      let gap = 0;
      for (let i = 1; i < frames.length; ++i) gap = Math.max(gap, frames[i] - frames[i - 1]);
      done(gap);
    })();
  }, 1000 / 60);
})`;

const server = await servePage(join(root, 'build-web'));
for (const engine of chosen.length ? chosen : engines) {
  if (!engines.includes(engine)) throw new Error(`no such engine: ${engine} (${engines.join(' or ')})`);
  const browser = await launchBrowser({ engine });
  console.log(`${browser.product}, ${rounds} rounds`);
  console.log('| side | change of depth to the frame that shows it | make_data | page / make_data | longest frame gap, a change | longest frame gap, dragging the slider |');
  console.log('|---|---|---|---|---|---|');
  for (const side of sides) {
    const picture = join(scratch, `${side}.png`);
    const page = await browser.newPage();
    await page.beforeScripts(clocks(side));
    await page.goto(server.url);
    await page.waitFor(`document.getElementById('check-line').textContent !== ''`, 60);
    await page.chooseFile('#height-map', picture);
    await page.waitFor('window.bumpmapUploads.length > 0', 120);
    const pageTimes = [], makeDataTimes = [], gaps = [];
    for (let round = 0; round < rounds; ++round) {
      const depth = 5 + round;
      const start = performance.now();
      const run = spawnSync(makeData, ['--height-map', '--depth', String(depth), picture, join(scratch, 'out.bmp')]);
      makeDataTimes.push(performance.now() - start);
      if (run.status !== 0) throw new Error(`make_data: ${run.stderr}`);
      const change = await page.evaluate(changeDepth(depth));
      pageTimes.push(change.latency);
      gaps.push(change.gap);
    }
    const dragGap = await page.evaluate(dragSlider);
    if (page.errors.length) throw new Error(page.errors.join('; '));
    await page.close();
    const p = median(pageTimes), m = median(makeDataTimes);
    console.log(`| ${side} | ${p.toFixed(0)} ms (${Math.min(...pageTimes).toFixed(0)} to ${Math.max(...pageTimes).toFixed(0)}) | ` +
                `${m.toFixed(0)} ms (${Math.min(...makeDataTimes).toFixed(0)} to ${Math.max(...makeDataTimes).toFixed(0)}) | ` +
                `**${(p / m).toFixed(2)}** | ${median(gaps).toFixed(0)} ms (at most ${Math.max(...gaps).toFixed(0)}) | ` +
                `${dragGap.toFixed(0)} ms |`);
  }
  await browser.close();
}
server.server.close();
server.server.closeAllConnections?.();
