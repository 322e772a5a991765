// What the page's tests share (page_test.mjs, explorer_test.mjs,
// workshop_test.mjs): where the page and the native stills check are, the
// engines a run names, scratch folders, a fresh page of its own for each
// case, what counts as a problem in a page, and the record of WebGL's calls
// that wait.
//
// BUMPMAP_WEB_SITE names the page's folder (build-web/ by default),
// BUMPMAP_WEB_FACTS the facts the page was built with (the window's title,
// the confirmation line: build-web-cmake/facts.json, which the web build
// writes from cmake/facts.cmake, by default) and BUMPMAP_PAGE_STILLS_TEST the
// native program that holds the stills to the shading model
// (build/tests/web/page_stills_test by default).
import { after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { engines } from '../../tools/browser/browser.mjs';
import { servePage } from '../../tools/serve_page.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.BUMPMAP_WEB_SITE || join(root, 'build-web');
export const stillsTest = process.env.BUMPMAP_PAGE_STILLS_TEST || join(root, 'build/tests/web/page_stills_test');

export const facts = JSON.parse(
  readFileSync(process.env.BUMPMAP_WEB_FACTS || join(root, 'build-web-cmake/facts.json'), 'utf8'));
export const confirmation = `${facts.confirmationLine}\n`;
// The two pictures as the program and the page name them.
export const colourPicture = `Data/${facts.colourPicture}`;
export const normalMap = `Data/${facts.normalMap}`;
// The page's stages: their words in order, and the word of each by the frame
// it draws (stageWord.final, stageWord.normalMap, ...).
export const stageWords = facts.pageStages.map((s) => s.word);
export const stageWord = Object.fromEntries(facts.pageStages.map((s) => [s.frame, s.word]));

// The engines named on the command line, or both.
export function chosenEngines() {
  const chosen = process.argv.slice(2);
  for (const engine of chosen) {
    if (!engines.includes(engine)) throw new Error(`no such engine: ${engine} (${engines.join(' or ')})`);
  }
  return chosen.length ? chosen : engines;
}

// Scratch folders under TMPDIR, removed when the run ends, pass or fail.
const scratchFolders = [];
after(() => {
  for (const folder of scratchFolders) rmSync(folder, { recursive: true, force: true });
});
export function scratchFolder() {
  const folder = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'bumpmap-page-'));
  scratchFolders.push(folder);
  return folder;
}

// One page at a time in a browser. A page draws on for as long as it is
// open, a held view too, every few milliseconds; Chromium runs the WebGL of
// all its pages on the one thread of its GPU process, which software WebGL
// keeps busy with those frames. A page that starts meanwhile waits there for
// every answer its start-up asks of WebGL (the context's limits, the
// shaders' status): with one other page drawing, on two cores, for tens of
// seconds; with two, for good. So a case checks a page and closes it
// (page.done()) before it opens the next.
const openPages = new Set();

// Opens `query` in a fresh page of `browser`, on `served` (a server already
// running) or else on a page server of its own for `folder` (the page's
// folder by default), with `beforeScripts` run ahead of the page's scripts.
// The page and its server go when the case is done, or at page.done() if
// that comes first.
export async function openPage(t, browser, query = '', { folder = site, served, beforeScripts } = {}) {
  if (openPages.has(browser)) throw new Error('a page is still open in this browser: close it (page.done()) first');
  const { server, url } = served || (await servePage(folder));
  const page = await browser.newPage();
  openPages.add(browser);
  let open = true;
  page.done = async () => {
    if (!open) return;
    open = false;
    openPages.delete(browser);
    await page.close();
    server.close();
    server.closeAllConnections?.();
  };
  t.after(page.done);
  await page.countFrames();
  if (beforeScripts) await page.beforeScripts(beforeScripts);
  await page.goto(url + query);
  page.url = url;
  return page;
}

export const startedUp = `document.getElementById('status').textContent !== 'Loading\u2026'`;
export const ended = `document.getElementById('status').dataset.exitStatus !== undefined`;

// What the program wrote to `stream` (stdout or stderr) in the page's console.
export const consoleText = (page, stream) =>
  page.evaluate(`[...document.querySelectorAll('#console .${stream}')].map((e) => e.textContent).join('')`);

// A still (the page's RGBA bytes, bottom row first) as a binary PPM file,
// top row first, for the native check.
export function writeStill(path, still) {
  const rgba = Buffer.from(still.rgba, 'base64');
  const rgb = Buffer.alloc(still.width * still.height * 3);
  for (let y = 0; y < still.height; ++y) {
    for (let x = 0; x < still.width; ++x) {
      const from = ((still.height - 1 - y) * still.width + x) * 4, to = (y * still.width + x) * 3;
      rgba.copy(rgb, to, from, from + 3);
    }
  }
  writeFileSync(path, Buffer.concat([Buffer.from(`P6\n${still.width} ${still.height}\n255\n`), rgb]));
}

// Holds what a case captured into `folder` to the shading model: the cases
// of the native program that `filter` names (a gtest filter), which read it;
// their figures go to the case's diagnostics.
export function checkStills(t, folder, filter) {
  const check = spawnSync(stillsTest, [`--gtest_filter=${filter}`], {
    env: { ...process.env, BUMPMAP_PAGE_STILLS: folder }, encoding: 'utf8',
  });
  assert.equal(check.status, 0, `${stillsTest}:\n${check.stdout}${check.stderr}${check.error || ''}`);
  for (const line of check.stdout.split('\n')) if (/pixels inside faces|line ends|probe readings/.test(line)) t.diagnostic(line);
}

export const sleep = (seconds) => new Promise((done) => setTimeout(done, seconds * 1000));

// The driver's notes on its own speed, such as "GL Driver Message (OpenGL,
// Performance, ...): Running out of reserved outsideRenderPass queueSerial":
// software WebGL on a slow, busy machine writes them as warnings, and they say
// nothing about what the page asked of it.
const driverPerformanceNote = /GL Driver Message \(OpenGL, Performance,/;
// What the browser says when a context is taken away on purpose, and what
// WebGL's error flag holds once it is.
const contextLostNote = /CONTEXT_LOST_WEBGL/;
const contextLostError = 0x9242;
const abortedLoad = /ERR_ABORTED|NS_BINDING_ABORTED/;

// Whatever went wrong in the page: exceptions, console errors, the
// browser's errors and warnings (WebGL's complaints among them), and WebGL's
// error flag, which holds the first GL error the page made since the program
// last asked (the page never asks). Left out: the driver's performance
// notes; the failed loads of the `missing` files; where a case takes the
// context away (`contextLoss`), the browser's word that it has gone; and
// where the page reloads itself (`reloaded`), the loads the reload cut off.
export async function problems(page, { missing = [], contextLoss = false, reloaded = false } = {}) {
  const glError = await page.evaluate('Module.ctx ? Module.ctx.getError() : 0');
  return [
    ...page.errors.map((e) => `exception: ${e}`),
    ...page.console.filter((c) => c.type === 'error' || c.type === 'assert').map((c) => `console: ${c.text}`),
    ...page.log
      .filter((l) => l.level === 'error' || l.level === 'warning')
      .filter((l) => !(l.source === 'network' && missing.some((name) => l.url === page.url + name)))
      .filter((l) => !(l.source === 'rendering' && driverPerformanceNote.test(l.text)))
      .filter((l) => !(contextLoss && contextLostNote.test(l.text)))
      .filter((l) => !(reloaded && l.source === 'network' && abortedLoad.test(l.text)))
      .map((l) => `${l.source} ${l.level}: ${l.text}${l.source === 'network' ? ` (${l.url})` : ''}`),
    ...(glError && !(contextLoss && glError === contextLostError) ? [`WebGL error 0x${glError.toString(16)}`] : []),
  ];
}

// WebGL's calls that wait for an answer from the browser's GPU side (in
// Firefox another process, often busy with the present), each recorded
// with its name and the frame it fell in: the number of clears so far. Any
// query counts, and whatever finishes the GPU's work or reads its result.
export const waitingCalls = `(() => {
  const proto = WebGLRenderingContext.prototype;
  window.bumpmapWaitingCalls = [];
  for (const name of Object.getOwnPropertyNames(proto)) {
    const call = Object.getOwnPropertyDescriptor(proto, name).value;
    if (typeof call !== 'function' || !/^(get|is)[A-Z]|^(readPixels|finish|checkFramebufferStatus)$/.test(name)) continue;
    proto[name] = function (...args) {
      window.bumpmapWaitingCalls.push({ name, frame: window.bumpmapFrames });
      return call.apply(this, args);
    };
  }
})();`;
