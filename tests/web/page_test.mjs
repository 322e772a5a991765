// The web page in headless Chromium and Firefox ESR with software WebGL, the
// same cases in each, each case in a fresh page of its own: the start-up, the
// stills of the program's frame against the shading model, the turning cube, and
// broken pictures served from a scratch copy of the page's folder. Run by
// tools/web.sh test [chromium|firefox], under an X display (Firefox's WebGL
// needs one):
//
//   node tests/web/page_test.mjs [chromium|firefox]...
//
// With no engine named, both. Every case and every expectation is the same in
// both; where the engines differ in what they report, the driver says so and
// makes up for it (tools/browser/browser.mjs, "Where the engines differ"). What it
// shares with the explorer's tests, and the variables they read, is in
// page_support.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, readFileSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { launchBrowser } from '../../tools/browser/browser.mjs';
import {
  chosenEngines, colourPicture, confirmation, consoleText, ended, facts, normalMap, openPage, problems, scratchFolder,
  site, sleep, stageWord, startedUp, stillsTest, writeStill,
} from './page_support.mjs';

// A copy of the page's folder with one file (a picture, the page) changed by
// `damage` (its bytes in, new bytes out, or null to leave it out).
function siteWith(file, damage) {
  const folder = scratchFolder();
  cpSync(site, folder, { recursive: true });
  const path = join(folder, file);
  const bytes = damage(readFileSync(path));
  if (bytes === null) unlinkSync(path);
  else writeFileSync(path, bytes);
  return folder;
}

// A failed start-up: the dialogs it showed, what it wrote (standard error
// may depend on the page's address; standard output is the picture loading's
// failure unless said), status 1, and no frame and no error, then or a
// second later.
async function expectFailedStartup(t, browser, folder,
  { dialogs, stderr, stdout = 'Problem with texture loading', missing = [] }) {
  const page = await openPage(t, browser, '', { folder });
  await page.waitFor(ended);
  assert.deepEqual(page.dialogs.map((d) => `${d.type}: ${d.message}`), dialogs);
  assert.equal(await consoleText(page, 'stderr'), typeof stderr === 'function' ? stderr(page.url) : stderr);
  const written = await consoleText(page, 'stdout');
  if (stdout instanceof RegExp) assert.match(written, stdout);
  else assert.equal(written, stdout);
  assert.equal(await page.evaluate(`document.getElementById('status').dataset.exitStatus`), '1');
  await sleep(1);
  assert.equal(await page.evaluate('window.bumpmapFrames'), 0, 'a frame was drawn after the end');
  assert.deepEqual(await problems(page, { missing }), []);
  await page.done();
}

for (const engine of chosenEngines()) describe(engine, () => {
  let browser;
  before(async () => {
    browser = await launchBrowser({ engine });
  });
  after(() => browser?.close());

  test('start-up: the title, the confirmation line with both ø, no error', async (t) => {
    const page = await openPage(t, browser);
    await page.waitFor(startedUp);
    assert.equal(await page.evaluate('document.title'), facts.windowTitle);
    assert.equal(await consoleText(page, 'stdout'), confirmation);
    assert.equal(await consoleText(page, 'stderr'), '');
    assert.equal(await page.evaluate(ended), false);
    assert.deepEqual(page.dialogs, []);
    assert.deepEqual(await problems(page), []);
    for (const text of page.runtimePrints) t.diagnostic(`the runtime's own notice: ${text}`);
  });

  // Each kind of fault the page could make after a good start-up shows in
  // the checks above, in this engine: none is lost with the runtime's
  // notices, or on a protocol that does not carry it.
  const faults = [
    { kind: 'an uncaught exception', make: 'setTimeout(() => { throw new Error("fault") })', shows: /^exception: Error: fault$/ },
    { kind: 'a console error', make: 'console.error("fault")', shows: /^console: fault$/ },
    { kind: 'a GL error', make: 'Module.ctx.bindTexture(0x1234, null)', shows: /WebGL.*(INVALID_ENUM|0x500)/ },
  ];
  test('a fault in the page fails the checks: ' + faults.map((f) => f.kind).join(', '), async (t) => {
    for (const { kind, make, shows } of faults) {
      const page = await openPage(t, browser);
      await page.waitFor(startedUp);
      await page.evaluate(make);
      // The report comes when the browser hands it on: waited for, within reason.
      let found;
      for (const until = Date.now() + 30000; ; await sleep(0.05)) {
        found = await problems(page);
        if (found.some((p) => shows.test(p)) || Date.now() > until) break;
      }
      assert.ok(found.some((p) => shows.test(p)), `${kind}: not among ${JSON.stringify(found)}`);
      await page.done();
    }
  });

  // The stills read back exactly as drawn, as binary PPM files (top row first)
  // for the native test, which reads them through ImageMagick.
  test('the stills at the stage pictures\' angle agree with the shading model', async (t) => {
    const folder = scratchFolder();
    // The complete frame and unit 1 alone, as the native check names them.
    for (const [stage, file] of [[stageWord.final, 'final.ppm'], [stageWord.lightVectors, 'light.ppm']]) {
      const page = await openPage(t, browser, `?stage=${stage}`);
      await page.waitFor(`bumpmapPage.still !== null || ${ended}`);
      assert.deepEqual(await problems(page), []);
      const still = await page.evaluate('bumpmapPage.still');
      await page.done();  // a still page keeps drawing: it would hold the check back
      assert.notEqual(still, null, `no ${stage} still`);
      writeStill(join(folder, file), still);
    }
    const check = spawnSync(stillsTest, [], { env: { ...process.env, BUMPMAP_PAGE_STILLS: folder }, encoding: 'utf8' });
    assert.equal(check.status, 0, `${stillsTest}:\n${check.stdout}${check.stderr}${check.error || ''}`);
    for (const line of check.stdout.split('\n')) if (line.includes('pixels inside faces')) t.diagnostic(line);
  });

  // Counted in frames, not seconds: a loaded machine draws fewer of them in
  // a second, and each frame is what could go wrong.
  test('the cube turns, and keeps turning for 200 frames with no error', async (t) => {
    const page = await openPage(t, browser);
    await page.waitFor('window.bumpmapFrames > 1');
    const first = await page.screenshot('#canvas');
    let frames = await page.evaluate('window.bumpmapFrames');
    await page.waitFor(`window.bumpmapFrames > ${frames + 20}`);
    const second = await page.screenshot('#canvas');
    assert.notDeepEqual(second, first, 'two frames twenty frames apart are the same');

    frames = await page.evaluate('window.bumpmapFrames');
    await page.waitFor(`window.bumpmapFrames > ${frames + 200}`);
    assert.notDeepEqual(await page.screenshot('#canvas'), second, 'the cube stopped');
    assert.equal(await page.evaluate(ended), false);
    assert.deepEqual(await problems(page), []);
  });

  test('a normal map with a 124-byte header: the box, the line, status 1, the loop stopped', async (t) => {
    const folder = siteWith(normalMap, (bytes) => {
      bytes[14] = 124;  // a BITMAPV5HEADER's size, which the loader does not read
      return bytes;
    });
    await expectFailedStartup(t, browser, folder, {
      dialogs: ['alert: Unknown DIB file format.'],
      stderr: 'Error: Unknown DIB file format.\n' +
        `${normalMap}: an info header of 124 bytes (only the 40-byte and the 12-byte OS/2 headers are read)\n`,
    });
  });

  test('a normal map cut short: its message and the reason', async (t) => {
    const folder = siteWith(normalMap, (bytes) => bytes.subarray(0, bytes.length / 2));
    await expectFailedStartup(t, browser, folder, {
      dialogs: ['alert: Image file conversion error.'],
      stderr: 'Error: Image file conversion error.\n' +
        `${normalMap}: the header gives the file size as 196,662 bytes, the file has 98,331\n`,
    });
  });

  // The page reads the units' state through two functions internal to
  // emscripten's emulation. Either taken away before the program starts, as
  // an emscripten without it would have it, start-up ends at once and says
  // which function is missing, with no frame drawn.
  test('an emscripten without GLImmediate.TexEnvJIT.getTexUnitType or getActiveTexture: the message, status 1, no frame', async (t) => {
    for (const missing of ['getTexUnitType', 'getActiveTexture']) {
      const folder = siteWith('index.html', (bytes) => {
        const page = bytes.toString('utf8');
        const script = '<script src="bumpmap.js"></script>';
        assert.ok(page.includes(script), `no ${script} in the page`);
        return Buffer.from(page.replace(script, `${script}\n<script>delete GLImmediate.TexEnvJIT.${missing};</script>`));
      });
      await expectFailedStartup(t, browser, folder, {
        dialogs: [],
        stderr: '',
        stdout: new RegExp(`^emscripten's GLImmediate\\.TexEnvJIT\\.${missing} is missing: the page reads the ` +
          "texture units' state through it, so it needs the emscripten it was written for, which has it " +
          "\\(Debian's 3\\.1\\.6 or 3\\.1\\.69; this page was built with \\d+\\.\\d+\\.\\d+\\)\\.$"),
      });
    }
  });

  // The folder named is the page's own, where the pictures are read from.
  test('a missing colour picture: no box, the folder it was looked for in, the line', async (t) => {
    const folder = siteWith(colourPicture, () => null);
    await expectFailedStartup(t, browser, folder, {
      dialogs: [],
      stderr: (url) => `${colourPicture}: not found in ${url} ` +
        '(the pictures are read from Data/ in the folder the program is started in)\n',
      missing: [colourPicture],
    });
  });
});
