// The page on a browser's edges, in headless Chromium and Firefox ESR, the
// same cases in each, each case in a fresh page of its own: a browser with
// WebGL switched off, an address whose path begins with //, what the file
// inputs say each unit holds, files too large for the page to keep (up to
// a 2.5 GB one) refused before a byte is read and a read that fails, and
// the emscripten runtime's notices kept out of the console. Run by
// tools/web.sh test [chromium|firefox], under an X display (Firefox's WebGL
// needs one):
//
//   node tests/web/edges_test.mjs [chromium|firefox]...
//
// With no engine named, both. What it shares with the page's other tests,
// and the variables they read, is in page_support.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { closeSync, copyFileSync, ftruncateSync, openSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { launchBrowser } from '../../tools/browser/browser.mjs';
import {
  chosenEngines, confirmation, consoleText, facts, openPage as openPageIn, problems, root, scratchFolder, site,
  sleep, stageWord, startedUp,
} from './page_support.mjs';

let browser;
const openPage = (t, query, options) => openPageIn(t, browser, query, options);
const text = (id) => `document.getElementById('${id}').textContent`;
const axeSource = () => readFileSync(join(root, 'tools/browser/node_modules/axe-core/axe.min.js'), 'utf8');

// A file of `size` bytes that takes no room on the disk (all of it a hole).
function sparseFile(folder, name, size) {
  const path = join(folder, name);
  const fd = openSync(path, 'w');
  ftruncateSync(fd, size);
  closeSync(fd);
  return path;
}

// A sound 24-bit BMP of width x height pixels, every pixel one colour.
function bmpFile(folder, name, width, height, rgb) {
  const rowBytes = Math.ceil((width * 3) / 4) * 4, size = 54 + rowBytes * height;
  const bytes = Buffer.alloc(size);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(size, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  bytes.writeUInt32LE(rowBytes * height, 34);
  for (let row = 0; row < height; ++row) {
    for (let x = 0; x < width; ++x) bytes.set([rgb[2], rgb[1], rgb[0]], 54 + row * rowBytes + x * 3);
  }
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

const colourPicture = `Data/${facts.colourPicture}`, normalMap = `Data/${facts.normalMap}`;

// What a unit's line says of the page's own picture.
const pagePicture = (name) =>
  `In use: the page\u2019s ${name}, ${statSync(join(site, name)).size.toLocaleString('en-US')} bytes.`;

for (const engine of chosenEngines()) describe(engine, () => {
  before(async () => {
    browser = await launchBrowser({ engine });
  });
  after(() => browser?.close());

  test('without WebGL: the status and one line say so and what to try, nothing starts, the controls are off', async (t) => {
    const noWebGL = await launchBrowser({ engine, webgl: false });
    t.after(() => noWebGL.close());
    const page = await openPageIn(t, noWebGL);
    await page.waitFor(startedUp);
    assert.equal(await page.evaluate(text('status')), 'The program cannot start: WebGL is not available.');
    assert.match(await page.evaluate(text('no-webgl')), /^WebGL is not available in this browser( \(.+\))?, and the program draws with it\. Turn WebGL \(or hardware acceleration\) on in the browser’s settings, update the graphics driver, or open the page in another browser, then reload\.$/);
    assert.deepEqual(await page.evaluate(`['view-stage', 'view-turn', 'view-light', 'view-lines', 'own-pictures']
      .map((id) => document.getElementById(id).disabled)`), [true, true, true, true, true]);
    assert.equal(await page.evaluate(text('probe-summary')), 'The program does not run, so there is no pixel to read.');
    // Nothing more comes: no program, no frame.
    await sleep(1);
    assert.equal(await page.evaluate(text('console')), '');
    assert.equal(await page.evaluate('window.bumpmapFrames'), 0);
    await page.evaluate(axeSource());
    assert.deepEqual(await page.evaluate(`axe.run(document).then((r) => r.violations.map((v) =>
      ({ id: v.id, help: v.help, nodes: v.nodes.map((n) => n.html) })))`), []);
    assert.deepEqual(await problems(page), []);
  });

  test('an address whose path begins with //: the page runs, and the address follows the view on that path', async (t) => {
    const held = await openPage(t, `/?stage=${stageWord.dot3}`);
    await held.waitFor('bumpmapPage.still !== null');
    assert.equal(await held.evaluate(text('status')), 'Running.');
    assert.equal(await held.evaluate(text('angle-value')), '230.0');
    assert.equal(await held.evaluate(`document.getElementById('share').href`), `${held.url}/?stage=${stageWord.dot3}&angle=230`);
    await held.evaluate(`document.getElementById('play').click()`);
    await held.waitFor(`location.pathname === '//' && location.search === '?stage=${stageWord.dot3}&play'`, 2);
    const angle = await held.evaluate('Module._bumpmapAngle()');
    const frames = await held.evaluate('window.bumpmapFrames');
    await held.waitFor(`window.bumpmapFrames > ${frames + 10}`);
    assert.ok((await held.evaluate('Module._bumpmapAngle()')) > angle, 'the cube does not turn');
    assert.deepEqual(await problems(held), []);
    await held.done();
    // The program's own frame at that address turns as ever.
    const plain = await openPage(t, '/');
    await plain.waitFor('window.bumpmapFrames > 10');
    assert.ok((await plain.evaluate('Module._bumpmapAngle()')) > 0);
    assert.equal(await consoleText(plain, 'stdout'), confirmation);
    assert.deepEqual(await problems(plain), []);
  });

  test('the file inputs say which picture each unit holds, the page\'s or yours, and how to go back', async (t) => {
    const folder = scratchFolder();
    const mine = join(folder, 'mine.bmp');
    copyFileSync(join(site, normalMap), mine);
    const page = await openPage(t);
    await page.waitFor(startedUp);
    assert.deepEqual(await page.evaluate(`[${text('own-colour-in-use')}, ${text('own-normals-in-use')}]`),
      [pagePicture(colourPicture), pagePicture(normalMap)]);
    assert.equal(await page.evaluate(`document.getElementById('own-colour').getAttribute('aria-describedby')`),
      'own-colour-in-use');
    await page.chooseFile('#own-colour', mine);
    await page.waitFor(`document.getElementById('own-colour-in-use')?.textContent.includes('mine.bmp')`);
    assert.deepEqual(await page.evaluate(`[${text('own-colour-in-use')}, ${text('own-normals-in-use')}]`),
      [`In use: your mine.bmp, ${statSync(mine).size.toLocaleString('en-US')} bytes.`, pagePicture(normalMap)]);
    assert.equal(await page.evaluate(`document.getElementById('own-reset').hidden`), false);
    await page.evaluate(`document.getElementById('own-reset').click()`);
    await page.waitFor(`document.getElementById('own-colour-in-use')?.textContent === ${JSON.stringify(pagePicture(colourPicture))}`);
    assert.equal(await page.evaluate(`document.getElementById('own-reset').hidden`), true);
    assert.deepEqual(await problems(page, { reloaded: true }), []);
  });

  test('pictures the page cannot keep are refused by their size before a byte is read, and the page runs on', async (t) => {
    const folder = scratchFolder();
    const largest = 1048576;
    // Two sound pictures at the size said, one in each unit, are both kept.
    const big = [bmpFile(folder, 'big-colour.bmp', 512, 682, [200, 120, 60]),
                 bmpFile(folder, 'big-normals.bmp', 512, 682, [128, 128, 255])];
    const page = await openPage(t);
    await page.waitFor(startedUp);
    assert.equal(await page.evaluate('bumpmapPage.largestOwnPicture'), largest);
    await page.chooseFile('#own-colour', big[0]);
    await page.waitFor(`document.getElementById('own-colour-in-use')?.textContent.includes('big-colour.bmp')`);
    await page.chooseFile('#own-normals', big[1]);
    await page.waitFor(`document.getElementById('own-normals-in-use')?.textContent.includes('big-normals.bmp')`);
    assert.deepEqual(await page.evaluate(`[${text('own-colour-in-use')}, ${text('own-normals-in-use')}]`),
      ['In use: your big-colour.bmp, 1,047,606 bytes.', 'In use: your big-normals.bmp, 1,047,606 bytes.']);
    await page.evaluate(`document.getElementById('own-reset').click()`);
    await page.waitFor(`document.getElementById('own-colour-in-use')?.textContent === ${JSON.stringify(pagePicture(colourPicture))}`);

    // One byte more, and far more: not read, not kept, and no reload.
    await page.evaluate('window.notReloaded = true');
    for (const [name, size] of [['one-byte-more.bmp', largest + 1], ['300-MB.bmp', 300e6], ['2.5-GB.bmp', 2.5e9]]) {
      await page.chooseFile('#own-normals', sparseFile(folder, name, size));
      await page.waitFor(`${text('own-normals-in-use')}.startsWith(${JSON.stringify(name)})`, 5);
      assert.equal(await page.evaluate(text('own-normals-in-use')),
        `${name} is not taken: it has ${size.toLocaleString('en-US')} bytes, and the page keeps a picture of at ` +
        `most 1,048,576 bytes (1 MiB: a 24-bit BMP of 512 \u00d7 512 pixels fits). ${pagePicture(normalMap)}`);
      assert.equal(await page.evaluate(`document.getElementById('own-normals').value`), '');
      // The page never stopped: frames go on, in the same document.
      const frames = await page.evaluate('window.bumpmapFrames');
      await page.waitFor(`window.bumpmapFrames > ${frames + 10}`, 5);
      assert.equal(await page.evaluate('window.notReloaded'), true);
    }
    assert.equal(await page.evaluate('sessionStorage.length'), 0);
    assert.deepEqual(await problems(page, { reloaded: true }), []);
  });

  test('a chosen file that cannot be read is said so, and the unit keeps its picture', async (t) => {
    const folder = scratchFolder();
    const mine = join(folder, 'gone.bmp');
    copyFileSync(join(site, colourPicture), mine);
    // As when the file went away, or its disk did, after it was chosen.
    const page = await openPage(t, '', { beforeScripts: `Blob.prototype.arrayBuffer = function () {
      return Promise.reject(new DOMException('The file could not be read.', 'NotReadableError'));
    };` });
    await page.waitFor(startedUp);
    await page.evaluate('window.notReloaded = true');
    await page.chooseFile('#own-colour', mine);
    await page.waitFor(`${text('own-colour-in-use')}.startsWith('gone.bmp')`, 5);
    assert.equal(await page.evaluate(text('own-colour-in-use')),
      `gone.bmp could not be read (NotReadableError: The file could not be read.). ${pagePicture(colourPicture)}`);
    assert.equal(await page.evaluate('window.notReloaded'), true);
    assert.deepEqual(await problems(page), []);
  });

  test('the emscripten runtime\'s notices stay out of the console, kept by the page', async (t) => {
    // Without the channel the tests give the runtime, as a reader's page is.
    const page = await openPage(t, '', { beforeScripts: 'delete window.Module;' });
    await page.waitFor('window.bumpmapFrames > 10');
    const notices = await page.evaluate('bumpmapPage.runtimeNotices');
    assert.ok(notices.includes('TODO: glShadeModel'), JSON.stringify(notices));
    assert.ok(notices.some((n) => n.startsWith('WARNING: using emscripten GL emulation')), JSON.stringify(notices));
    assert.deepEqual(page.console, []);
    assert.deepEqual(page.runtimePrints, []);
    assert.deepEqual(await problems(page), []);
  });
});
