// The page's lessons at a pixel in headless Chromium and Firefox ESR with
// software WebGL, the same cases in each, each case in a fresh page of its
// own: the pixel probe's readings at chosen pixels of every face held to
// the shading model, a reading that differs flagged, the read-back made only
// when asked and at most four times a second, the keyboard's crosshair, the
// tangent frames' lines held to their model, and the accessibility check with
// the probe's panel filled. Run by tools/web.sh test [chromium|firefox],
// under an X display (Firefox's WebGL needs one):
//
//   node tests/web/lessons_test.mjs [chromium|firefox]...
//
// With no engine named, both. What it shares with the page's other tests,
// and the variables they read, is in page_support.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { launchBrowser } from '../../tools/browser/browser.mjs';
import {
  checkStills, chosenEngines, facts, openPage as openPageIn, problems, root, scratchFolder, stageWord, startedUp,
  writeStill,
} from './page_support.mjs';

const { final, dot3, interpolatedDot3 } = stageWord;
const programLight = facts.lightPosition.slice(0, 2);

let browser;
const openPage = (t, query, options) => openPageIn(t, browser, query, options);

// Points the mouse at pixel (x, y) of the canvas, bottom row 0, as a
// pointer's move over it does.
const pointAt = (page, x, y) => page.evaluate(`(() => {
  const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
  canvas.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, pointerType: 'mouse',
    clientX: box.left + ${x} + 0.5, clientY: box.top + (canvas.height - 1 - ${y}) + 0.5 }));
})()`);

// The probe's next reading after `count` readings.
async function readingAfter(page, count) {
  await page.waitFor(`bumpmapPage.probeCount > ${count}`);
  return page.evaluate('bumpmapPage.probeReading');
}

// Counts the probe's read-backs (its framebuffer is a row of seven pixels)
// in window.probeReads, ahead of the page's scripts.
const probeReadCounter = `(() => {
  const read = WebGLRenderingContext.prototype.readPixels;
  window.probeReads = 0;
  WebGLRenderingContext.prototype.readPixels = function (x, y, width, height, ...rest) {
    if (width === 7 && height === 1) window.probeReads += 1;
    return read.call(this, x, y, width, height, ...rest);
  };
})();`;

for (const engine of chosenEngines()) describe(engine, () => {
  before(async () => {
    browser = await launchBrowser({ engine });
  });
  after(() => browser?.close());

  test('the probe at a pixel of every face and of the background agrees with the model, turning too', async (t) => {
    // Pixels well inside each face at an angle that shows it (the model
    // says so too), and one of the background.
    const cases = [
      { angle: 30, x: 452, y: 282, face: 0 },
      { angle: 30, x: 293, y: 294, face: 5 },
      { angle: 120, x: 301, y: 332, face: 1 },
      { angle: 90, x: 436, y: 409, face: 2 },
      { angle: 270, x: 362, y: 189, face: 3 },
      { angle: 300, x: 461, y: 316, face: 4 },
      { angle: 230, x: 344, y: 355, face: 4, light: [1.5, 2] },
      { angle: 30, x: 20, y: 20, face: -1 },
    ];
    const lines = [];
    const write = (angle, [lx, ly], c, r) => {
      const g = r.gpu;
      lines.push([angle, lx, ly, c.x, c.y, c.face, g.cube ? 1 : 0, ...g.normal, ...g.light, g.dot3,
                  ...g.colour, ...g.final, ...g.lightColour, g.interpolatedDot3].join(' '));
    };
    for (const c of cases) {
      const light = c.light || programLight;
      const page = await openPage(t, `?stage=${final}&angle=${c.angle}&light=${light.join(',')}`);
      await page.waitFor('bumpmapPage.still !== null');
      await pointAt(page, c.x, c.y);
      const reading = await readingAfter(page, 0);
      assert.equal(reading.model.face, c.face, JSON.stringify(c));
      assert.equal(reading.gpu.cube, c.face >= 0);
      assert.equal(reading.angle, c.angle);
      if (c.face >= 0) {
        assert.deepEqual(reading.differing, [], JSON.stringify(reading));
        assert.equal(reading.edge, false);
        assert.match(await page.evaluate(`document.getElementById('probe-summary').textContent`),
          new RegExp(`^Pixel \\(${c.x}, ${c.y}\\) of the frame at ${c.angle}\\.0\u00b0, face ${c.face}, .*every value agrees with the model\\.$`));
      } else {
        assert.equal(await page.evaluate(`document.getElementById('probe-summary').textContent`),
          `Pixel (${c.x}, ${c.y}) of the frame at ${c.angle}.0\u00b0: the background, which the cube does not cover.`);
      }
      write(c.angle, light, c, reading);
      assert.deepEqual(await problems(page), []);
      await page.done();
    }
    // While the cube turns, the reading is of the frame shown when it was
    // asked for, at that frame's angle.
    const turning = await openPage(t);
    await turning.waitFor('window.bumpmapFrames > 5');
    await pointAt(turning, 452, 282);
    const reading = await readingAfter(turning, 0);
    assert.ok(reading.angle > 0, `angle ${reading.angle}`);
    assert.deepEqual(reading.differing, []);
    write(reading.angle, programLight, { x: 452, y: 282, face: reading.model.face }, reading);
    assert.deepEqual(await problems(turning), []);
    await turning.done();

    const folder = scratchFolder();
    writeFileSync(join(folder, 'probes.txt'), lines.join('\n') + '\n');
    checkStills(t, folder, 'PageStills.ProbeReadings*');
  });

  test('a reading that differs from the model is flagged, in the row and in what the page says', async (t) => {
    // The GPU's answer for unit 0's red made 40 levels too high.
    const page = await openPage(t, `?stage=${final}&angle=30`, { beforeScripts: `(() => {
      const read = WebGLRenderingContext.prototype.readPixels;
      WebGLRenderingContext.prototype.readPixels = function (x, y, width, height, format, type, pixels) {
        read.call(this, x, y, width, height, format, type, pixels);
        if (width === 7 && height === 1) pixels[0] = Math.min(255, pixels[0] + 40);
      };
    })();` });
    await page.waitFor('bumpmapPage.still !== null');
    await pointAt(page, 452, 282);
    const reading = await readingAfter(page, 0);
    assert.deepEqual(reading.differing, ['Unit 0: the normal-map texel']);
    assert.match(await page.evaluate(`document.getElementById('probe-summary').textContent`),
      /; 1 value differs from the model beyond what the tests allow: Unit 0: the normal-map texel\.$/);
    assert.deepEqual(await page.evaluate(`[...document.querySelectorAll('#probe-rows tr.differs th')].map((th) => th.textContent)`),
      ['Unit 0: the normal-map texel']);
    assert.deepEqual(await problems(page), []);
  });

  test('the probe reads back only when asked, at most four times a second, the last pixel asked for among them', async (t) => {
    const page = await openPage(t, '', { beforeScripts: probeReadCounter });
    await page.waitFor('window.bumpmapFrames > 5');
    // Nothing asked: frames come and go, and none reads back.
    const frames = await page.evaluate('window.bumpmapFrames');
    await page.waitFor(`window.bumpmapFrames > ${frames + 30}`);
    assert.equal(await page.evaluate('window.probeReads'), 0);
    // A hundred moves at once, across the cube.
    const started = await page.evaluate(`(() => {
      const canvas = document.getElementById('canvas'), box = canvas.getBoundingClientRect();
      for (let i = 0; i < 100; ++i) {
        canvas.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, pointerType: 'mouse',
          clientX: box.left + 300 + i + 0.5, clientY: box.top + 300.5 }));
      }
      return performance.now();
    })()`);
    await page.waitFor(`bumpmapPage.probeReading && bumpmapPage.probeReading.x === 399`);
    const [reads, elapsed] = await page.evaluate('[window.probeReads, performance.now()]');
    assert.ok(reads >= 1 && reads <= 1 + Math.ceil((elapsed - started) / 250),
      `${reads} read-backs in ${(elapsed - started).toFixed(0)} ms`);
    assert.equal(reads, await page.evaluate('bumpmapPage.probeCount'));
    // And none after.
    const after = await page.evaluate('window.bumpmapFrames');
    await page.waitFor(`window.bumpmapFrames > ${after + 30}`);
    assert.equal(await page.evaluate('window.probeReads'), reads);
    assert.deepEqual(await problems(page), []);
  });

  test('the keyboard\'s crosshair: C shows it, the arrows move it and the probe follows, C hides it', async (t) => {
    const page = await openPage(t, `?stage=${dot3}&angle=30`);
    await page.waitFor('bumpmapPage.still !== null');
    await page.press('Tab');
    assert.equal(await page.evaluate('document.activeElement.id'), 'canvas');
    await page.press('c');
    const scrolled = await page.evaluate('window.scrollY');
    let reading = await readingAfter(page, 0);
    assert.deepEqual([reading.x, reading.y], [400, 300]);
    assert.equal(await page.evaluate(`Boolean(document.getElementById('crosshair'))`), true);
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowDown']) {
      await page.press(key);
    }
    await page.waitFor('bumpmapPage.probeReading.x === 403 && bumpmapPage.probeReading.y === 299');
    // Shift moves ten pixels a step.
    const count = await page.evaluate('bumpmapPage.probeCount');
    await page.evaluate(`document.getElementById('canvas').dispatchEvent(new KeyboardEvent('keydown',
      { key: 'ArrowLeft', shiftKey: true, bubbles: true }))`);
    reading = await readingAfter(page, count);
    assert.deepEqual([reading.x, reading.y], [393, 299]);
    assert.deepEqual(reading.differing, []);
    // The arrows moved the crosshair, not the page.
    assert.equal(await page.evaluate('window.scrollY'), scrolled);
    await page.press('c');
    assert.equal(await page.evaluate(`Boolean(document.getElementById('crosshair'))`), false);
    assert.deepEqual(await problems(page), []);
  });

  test('the tangent frames\' lines, and the light vectors\', end where the model projects them', async (t) => {
    const folder = scratchFolder();
    const list = [];
    const cases = [
      { angle: 30, light: programLight, vectors: false },
      { angle: 230, light: programLight, vectors: true },
      { angle: 300, light: [3, 2.5], vectors: true },
    ];
    for (const [i, c] of cases.entries()) {
      const page = await openPage(t, `?stage=${final}&angle=${c.angle}&light=${c.light.join(',')}&frames` +
        (c.vectors ? '&vectors' : ''));
      await page.waitFor('bumpmapPage.still !== null');
      assert.equal(await page.evaluate(`document.getElementById('frames').checked`), true);
      assert.equal(await page.evaluate(`document.getElementById('light-vectors').checked`), c.vectors);
      writeStill(join(folder, `lines-${i}.ppm`), await page.evaluate('bumpmapPage.still'));
      assert.deepEqual(await problems(page), []);
      await page.done();
      list.push(`lines-${i}.ppm ${c.angle} ${c.light.join(' ')} ${c.vectors ? 1 : 0}`);
    }
    writeFileSync(join(folder, 'lines.txt'), list.join('\n') + '\n');
    checkStills(t, folder, 'PageStills.TangentFrameLines*');
    // The switches draw them on the turning cube and take them away.
    const page = await openPage(t);
    await page.waitFor(startedUp);
    await page.evaluate(`document.getElementById('frames').click()`);
    await page.waitFor(`location.search === '?frames'`, 2);
    await page.evaluate(`document.getElementById('frames').click()`);
    await page.waitFor(`location.search === ''`, 2);
    assert.deepEqual(await problems(page), []);
  });

  test('the accessibility check finds nothing with the probe\'s panel filled and the lines drawn', async (t) => {
    const page = await openPage(t, `?stage=${interpolatedDot3}&angle=230&frames&vectors`);
    await page.waitFor('bumpmapPage.still !== null');
    await pointAt(page, 344, 355);
    await readingAfter(page, 0);
    await page.evaluate(readFileSync(join(root, 'tools/browser/node_modules/axe-core/axe.min.js'), 'utf8'));
    const violations = await page.evaluate(`axe.run(document).then((r) => r.violations.map((v) =>
      ({ id: v.id, help: v.help, nodes: v.nodes.map((n) => n.html) })))`);
    assert.deepEqual(violations, []);
    assert.equal(await page.evaluate(`document.getElementById('probe-summary').getAttribute('aria-live')`), 'polite');
    assert.deepEqual(await problems(page), []);
  });
});
