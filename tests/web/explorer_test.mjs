// The page's explorer in headless Chromium and Firefox ESR with software
// WebGL, the same cases in each, each case in a fresh page of its own: every stage's stills against the shading model,
// pause, slider and play, the view in the address, the reader's own
// pictures, a lost WebGL context, downloads that are slow, refused or cut
// short, the keyboard alone, and the accessibility check. Run by
// tools/web.sh test [chromium|firefox], under an X display (Firefox's WebGL
// needs one):
//
//   node tests/web/explorer_test.mjs [chromium|firefox]...
//
// With no engine named, both.
// What it shares with the page's other tests, and the variables they read,
// is in page_support.mjs.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createReadStream, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, normalize } from 'node:path';

import { launchBrowser } from '../../tools/browser/browser.mjs';
import {
  chosenEngines, colourPicture, confirmation, consoleText, ended, facts, normalMap, openPage as openPageIn, problems,
  root, scratchFolder, site, sleep, stageWord, stageWords, startedUp, stillsTest, waitingCalls, writeStill,
} from './page_support.mjs';

const stageAngle = 230;
// The program's light, where the explorer starts and puts it back.
const [lightX, lightY] = facts.lightPosition;

// The browser of the engine whose cases run now (see the end of the file).
let browser;
const openPage = (t, query, options) => openPageIn(t, browser, query, options);

const statusText = `document.getElementById('status').textContent`;
const loadingText = `document.getElementById('loading').textContent`;

// The views captured by a case, held to the shading model by the native
// program: each { file, stage, angle, x, y, still[, normalMap, colourMap] }.
function expectViewsAgree(t, views) {
  const folder = scratchFolder();
  const lines = views.map((v, i) => {
    writeStill(join(folder, `${i}.ppm`), v.still);
    return [`${i}.ppm`, v.stage, v.angle, v.x, v.y, v.normalMap || '', v.colourMap || ''].join(' ').trim();
  });
  writeFileSync(join(folder, 'views.txt'), lines.join('\n') + '\n');
  const check = spawnSync(stillsTest, ['--gtest_filter=PageStills.ExplorerViews*'], {
    env: { ...process.env, BUMPMAP_PAGE_STILLS: folder }, encoding: 'utf8',
  });
  assert.equal(check.status, 0, `${stillsTest}:\n${check.stdout}${check.stderr}${check.error || ''}`);
  for (const line of check.stdout.split('\n')) if (line.includes('pixels inside faces')) t.diagnostic(line);
}

async function stillOf(page) {
  await page.waitFor(`bumpmapPage.still !== null || ${ended}`);
  const still = await page.evaluate('bumpmapPage.still');
  assert.notEqual(still, null, 'no still');
  return still;
}

for (const engine of chosenEngines()) describe(engine, () => {
  before(async () => {
    browser = await launchBrowser({ engine });
  });
  after(() => browser?.close());

  test('every stage at the stage pictures\' angle, at two others and with the light moved agrees with the model', async (t) => {
    const views = [];
    for (const stage of stageWords) {
      for (const [angle, x, y] of [[stageAngle, lightX, lightY], [90, lightX, lightY], [270, lightX, lightY],
                                   [stageAngle, 1.5, 2]]) {
        const page = await openPage(t, `?stage=${stage}&angle=${angle}&light=${x},${y}`);
        const still = await stillOf(page);
        assert.deepEqual(await problems(page), []);
        await page.done();
        views.push({ stage, angle, x, y, still });
      }
    }
    expectViewsAgree(t, views);
  });

  test('the address: a link with a view shows it, and the controls write the view into it', async (t) => {
    const { dot3, normalMap: normals, final } = stageWord;
    const page = await openPage(t, `?stage=${dot3}&angle=75&light=1,2`);
    await page.waitFor('bumpmapPage.still !== null');
    assert.deepEqual(await page.evaluate(`({
      stage: document.querySelector('#explorer input[name=stage]:checked').value,
      angle: Number(document.getElementById('angle').value),
      x: Number(document.getElementById('light-x').value),
      y: Number(document.getElementById('light-y').value),
      play: document.getElementById('play').textContent,
      text: document.getElementById('stage-text').textContent,
      share: document.getElementById('share').getAttribute('href'),
    })`), {
      stage: dot3, angle: 75, x: 1, y: 2, play: 'Play', text: facts.pageStages.find((s) => s.word === dot3).text,
      share: `${page.url}?stage=${dot3}&angle=75&light=1,2`,
    });
    // A stage chosen, the light put back and play pressed: the address follows.
    await page.evaluate(`document.querySelector('#explorer input[value=${normals}]').click();
      document.getElementById('light-reset').click();`);
    await page.waitFor(`location.search === '?stage=${normals}&angle=75'`, 2);
    await page.evaluate(`document.getElementById('play').click()`);
    await page.waitFor(`location.search === '?stage=${normals}&play'`, 2);
    // The program's own view is the bare address.
    await page.evaluate(`document.querySelector('#explorer input[value=${final}]').click()`);
    await page.waitFor(`location.search === ''`, 2);
    assert.deepEqual(await problems(page), []);
    await page.done();
    // The stills of the complete frame and of unit 1 alone keep their
    // meaning: a stage alone is the stage pictures' angle, held.
    const legacy = await openPage(t, `?stage=${stageWord.lightVectors}`);
    await legacy.waitFor('bumpmapPage.still !== null');
    assert.equal(await legacy.evaluate('Number(document.getElementById("angle").value)'), stageAngle);
    assert.equal(await legacy.evaluate('document.getElementById("play").textContent'), 'Play');
    assert.deepEqual(await problems(legacy), []);
    await legacy.done();
    // Values beyond the controls' reach are brought within it, and the cube
    // turns on from an angle far beyond its own.
    const reach = facts.lightReach;
    const far = await openPage(t, `?angle=1e30&light=${reach + 3},${-reach - 3}`);
    await far.waitFor('bumpmapPage.still !== null');
    const angle = await far.evaluate('Module._bumpmapAngle()');
    assert.ok(angle >= 0 && angle < 360, `angle ${angle}`);
    assert.deepEqual(await far.evaluate(`[document.getElementById('light-x').value, document.getElementById('light-y').value]`),
      [String(reach), String(-reach)]);
    const frames = await far.evaluate(`document.getElementById('play').click(); window.bumpmapFrames`);
    await far.waitFor(`window.bumpmapFrames > ${frames + 2}`);
    assert.notEqual(await far.evaluate('Module._bumpmapAngle()'), angle, 'the cube did not turn');
    assert.deepEqual(await problems(far), []);
  });

  test('pause, slider and play: the paused frame is the slider\'s angle, and play turns again', async (t) => {
    const page = await openPage(t);
    await page.waitFor('window.bumpmapFrames > 10');
    const [paused, frames] = await page.evaluate(`document.getElementById('play').click();
      [Module._bumpmapAngle(), window.bumpmapFrames]`);
    assert.ok(paused > 0, 'the cube had not turned');
    // A paused view is drawn on, frame after frame, at the same angle.
    await page.waitFor(`window.bumpmapFrames > ${frames + 5}`);
    assert.equal(await page.evaluate('Module._bumpmapAngle()'), paused, 'the cube turned while paused');
    assert.equal(await page.evaluate(`document.getElementById('play').getAttribute('aria-pressed')`), 'false');
    // Dragged through 300 positions, as fast as the page takes them, then
    // let go at 90 degrees.
    await page.evaluate(`(() => { const slider = document.getElementById('angle');
      for (let angle = 0; angle < 300; ++angle) { slider.value = angle; slider.dispatchEvent(new Event('input')); }
      slider.value = 90; slider.dispatchEvent(new Event('input')); })()`);
    const still = await page.evaluate('bumpmapPage.still');
    await page.waitFor(`location.search === '?stage=${stageWord.final}&angle=90'`, 2);
    const held = await page.evaluate(`document.getElementById('play').click(); window.bumpmapFrames`);
    await page.waitFor(`window.bumpmapFrames > ${held + 20}`);
    const turned = await page.evaluate('Module._bumpmapAngle()');
    assert.ok(turned > 90.5, `the cube did not turn on from 90 degrees: ${turned}`);
    assert.deepEqual(await problems(page), []);
    await page.done();
    expectViewsAgree(t, [{ stage: stageWord.final, angle: 90, x: lightX, y: lightY, still }]);
  });

  test('no frame waits for the GPU: in every stage and with every control, only a still the reader asks for is read', async (t) => {
    const page = await openPage(t, '', { beforeScripts: waitingCalls });
    await page.waitFor('window.bumpmapFrames > 2');
    const input = (id, value) => `(() => { const e = document.getElementById('${id}'); e.value = ${value};
      e.dispatchEvent(new Event('input')); })()`;
    const stage = (name) => `document.querySelector('#explorer input[value=${name}]').click()`;
    const click = (id) => `document.getElementById('${id}').click()`;
    // Each control as the reader uses it, turning and then held; a held view
    // is drawn at once at each change, a frame of its own, and read back.
    const uses = [
      ['the program\'s own frame', ''],
      ...[...stageWords.slice(1), stageWords[0]].map((name) => [`the ${name} stage`, stage(name)]),
      ['the light moved', input('light-x', 1.5)], ['the light put back', click('light-reset')],
      ['the tangent frames drawn', click('frames')], ['the light vectors drawn', click('light-vectors')],
      ['paused', click('play')], ['the angle', input('angle', 120)], ['a stage, held', stage(stageWord.dot3)],
      ['the light, held', input('light-y', -2)], ['the frames taken away', click('frames')],
      ['the light vectors taken away', click('light-vectors')],
      ['turning again', click('play')],
    ];
    const readsAsked = new Map();  // frame -> reads the reader asked for in it
    for (const [what, use] of uses) {
      const frame = await page.evaluate(`(() => { ${use}; return window.bumpmapFrames; })()`);
      if (use !== '') readsAsked.set(frame, (readsAsked.get(frame) || 0) + 1);
      // Some twenty frames of each.
      await page.waitFor(`window.bumpmapFrames > ${frame + 20}`).catch((error) => {
        throw new Error(`${what}: ${error.message}`);
      });
    }
    const calls = await page.evaluate('window.bumpmapWaitingCalls');
    // The counter sees them: start-up compiles the units' program and asks
    // whether it linked.
    assert.ok(calls.some((c) => c.frame === 0 && c.name === 'getProgramParameter'), JSON.stringify(calls.slice(0, 5)));
    // What the emulation makes at its first draws it makes in the first
    // frame; from the second on, nothing but the reads asked for.
    const unasked = calls.filter((c) => c.frame >= 2).filter((c) => {
      if (c.name !== 'readPixels' || !readsAsked.get(c.frame)) return true;
      readsAsked.set(c.frame, readsAsked.get(c.frame) - 1);
      return false;
    });
    assert.deepEqual(unasked, []);
    assert.deepEqual(await problems(page), []);
  });

  test('the keyboard alone reaches every control and changes it', async (t) => {
    const page = await openPage(t);
    await page.waitFor(startedUp);
    const focused = () => page.evaluate(`document.activeElement.id || document.activeElement.value`);
    const reached = [];
    await page.press('Tab');  // the picture, for the probe's crosshair
    reached.push(await focused());
    await page.press('Tab');
    reached.push(await focused());
    await page.press('ArrowDown');  // the next stage
    assert.equal(await page.evaluate(`document.querySelector('#explorer input[name=stage]:checked').value`), stageWords[1]);
    await page.press('Tab');
    reached.push(await focused());
    await page.press('Space');  // pause
    assert.equal(await page.evaluate(`document.getElementById('play').textContent`), 'Play');
    await page.press('Tab');
    reached.push(await focused());
    const angle = await page.evaluate(`Number(document.getElementById('angle').value)`);
    await page.press('ArrowRight');
    assert.ok(await page.evaluate(`Number(document.getElementById('angle').value)`) > angle, 'the angle did not change');
    await page.press('Tab');
    reached.push(await focused());
    // One step along each axis from the program's light.
    const near = (value, wanted) => Math.abs(Number(value) - wanted) < 1e-9;
    await page.press('ArrowRight');
    const x = await page.evaluate(`document.getElementById('light-x').value`);
    assert.ok(near(x, lightX + facts.lightStep), `x ${x}`);
    await page.press('Tab');
    reached.push(await focused());
    await page.press('ArrowUp');
    const y = await page.evaluate(`document.getElementById('light-y').value`);
    assert.ok(near(y, lightY + facts.lightStep), `y ${y}`);
    await page.press('Tab');
    reached.push(await focused());
    await page.press('Enter');  // the light put back
    assert.deepEqual(await page.evaluate(`[document.getElementById('light-x').value, document.getElementById('light-y').value]`),
      [String(lightX), String(lightY)]);
    await page.press('Tab');
    reached.push(await focused());
    await page.press('Space');  // the tangent frames drawn
    assert.equal(await page.evaluate(`document.getElementById('frames').checked`), true);
    for (let i = 0; i < 4; ++i) {
      await page.press('Tab');
      reached.push(await focused());
    }
    assert.deepEqual(reached, ['canvas', stageWords[0], 'play', 'angle', 'light-x', 'light-y', 'light-reset', 'frames',
                               'light-vectors', 'own-colour', 'own-normals', 'share']);
    await page.waitFor(`new RegExp('^\\\\?stage=${stageWords[1]}&angle=[0-9.]+&frames$').test(location.search)`, 2);
    assert.deepEqual(await problems(page), []);
  });

  // A 24-bit BMP's pixel rows, bottom row first, each `rowBytes` long.
  function bmpRows(bytes) {
    const offset = bytes.readUInt32LE(10), width = bytes.readInt32LE(18), height = bytes.readInt32LE(22);
    return { offset, height, rowBytes: Math.ceil((width * 3) / 4) * 4 };
  }

  test('your own pictures: a good pair is drawn as the model has it; a 124-byte header gets the desktop\'s box and line', async (t) => {
    const folder = scratchFolder();
    // A colour picture of one colour, and the normal map upside down.
    const colour = Buffer.from(readFileSync(join(site, colourPicture)));
    const c = bmpRows(colour);
    for (let i = c.offset; i + 2 < colour.length; i += 3) colour.set([60, 120, 200], i);
    const normals = Buffer.from(readFileSync(join(site, normalMap)));
    const n = bmpRows(normals), flipped = Buffer.from(normals);
    for (let row = 0; row < n.height; ++row) {
      normals.copy(flipped, n.offset + row * n.rowBytes, n.offset + (n.height - 1 - row) * n.rowBytes,
                   n.offset + (n.height - row) * n.rowBytes);
    }
    const colourPath = join(folder, 'orange.bmp'), normalPath = join(folder, 'upside-down.bmp');
    writeFileSync(colourPath, colour);
    writeFileSync(normalPath, flipped);

    const page = await openPage(t, `?stage=${stageWord.final}&angle=${stageAngle}`);
    await page.waitFor('bumpmapPage.still !== null');
    await page.chooseFile('#own-colour', colourPath);
    await page.waitFor(`document.getElementById('loading').textContent.includes('orange.bmp') && window.bumpmapPage?.still`);
    await page.chooseFile('#own-normals', normalPath);
    await page.waitFor(`document.getElementById('loading').textContent.includes('upside-down.bmp') && window.bumpmapPage?.still`);
    assert.equal(await consoleText(page, 'stdout'), confirmation);
    assert.equal(await page.evaluate(`document.getElementById('own-reset').hidden`), false);
    const views = [];
    for (const stage of [stageWord.final, stageWord.normalMap]) {
      await page.evaluate(`document.querySelector('#explorer input[value=${stage}]').click()`);
      views.push({ stage, angle: stageAngle, x: lightX, y: lightY, still: await page.evaluate('bumpmapPage.still'),
                   normalMap: normalPath, colourMap: colourPath });
    }
    assert.deepEqual(await problems(page, { reloaded: true }), []);
    // Back to the page's own pictures.
    await page.evaluate(`document.getElementById('own-reset').click()`);
    await page.waitFor(`window.bumpmapPage?.still && !document.getElementById('loading').textContent.includes('your own')`);
    await page.done();
    expectViewsAgree(t, views);

    const header124 = Buffer.from(readFileSync(join(site, normalMap)));
    header124[14] = 124;
    const badPath = join(folder, 'v5.bmp');
    writeFileSync(badPath, header124);
    const bad = await openPage(t);
    await bad.waitFor(startedUp);
    await bad.chooseFile('#own-normals', badPath);
    await bad.waitFor(ended);
    assert.deepEqual(bad.dialogs.map((d) => `${d.type}: ${d.message}`), ['alert: Unknown DIB file format.']);
    assert.equal(await consoleText(bad, 'stderr'), 'Error: Unknown DIB file format.\n' +
      `${normalMap}: an info header of 124 bytes (only the 40-byte and the 12-byte OS/2 headers are read)\n`);
    assert.equal(await consoleText(bad, 'stdout'), 'Problem with texture loading');
    assert.equal(await bad.evaluate(`document.getElementById('status').dataset.exitStatus`), '1');
    // The pictures can still be changed back.
    assert.equal(await bad.evaluate(`document.getElementById('own-normals').disabled || document.getElementById('own-reset').hidden`), false);
    assert.deepEqual(await problems(bad, { reloaded: true }), []);
  });

  test('a lost WebGL context: the page says so, and given back the cube turns on from where it stopped', async (t) => {
    const page = await openPage(t);
    await page.waitFor('window.bumpmapFrames > 10');
    await page.evaluate(`window.contextLoss = Module.ctx.getExtension('WEBGL_lose_context'); contextLoss.loseContext()`);
    await page.waitFor(`${statusText}.includes('lost')`);
    const stopped = await page.evaluate('Module._bumpmapAngle()');
    const frames = await page.evaluate('window.bumpmapFrames');
    await sleep(0.5);
    assert.equal(await page.evaluate('window.bumpmapFrames'), frames, 'frames were drawn without a context');
    assert.equal(await page.evaluate('Module._bumpmapAngle()'), stopped);
    // Given back: the first frame, read back as it is drawn, is the complete
    // frame at the angle where the cube stopped.
    await page.evaluate(`new Promise((done) => {
      Module.canvas.addEventListener('webglcontextrestored', () => {
        const angle = Module._bumpmapAngle();
        Module._bumpmapShowView(0, 0, angle, ${lightX}, ${lightY});
        window.restoredStill = bumpmapPage.readBack();
        window.restoredAngle = angle;
        Module._bumpmapShowView(0, 1, angle, ${lightX}, ${lightY});
        done();
      });
      contextLoss.restoreContext();
    })`);
    assert.equal(await page.evaluate('window.restoredAngle'), stopped);
    await page.waitFor(`window.bumpmapFrames > ${frames + 5}`);
    assert.ok((await page.evaluate('Module._bumpmapAngle()')) > stopped, 'the cube did not turn again');
    assert.equal(await page.evaluate(statusText), 'Running.');
    assert.equal(await consoleText(page, 'stdout'), confirmation);
    assert.equal(await consoleText(page, 'stderr'), '');
    assert.deepEqual(await problems(page, { contextLoss: true }), []);
    const still = await page.evaluate('window.restoredStill');
    await page.done();
    expectViewsAgree(t, [{ stage: stageWord.final, angle: stopped, x: lightX, y: lightY, still }]);
  });

  test('a lost WebGL context that is not given back: the page says to reload', async (t) => {
    const page = await openPage(t, '', { beforeScripts: 'window.bumpmapContextGiveUp = 1;' });
    await page.waitFor('window.bumpmapFrames > 1');
    await page.evaluate(`Module.ctx.getExtension('WEBGL_lose_context').loseContext()`);
    await page.waitFor(`${statusText}.includes('lost')`);
    await page.waitFor(`${statusText}.includes('Reload the page')`, 5);
    assert.equal(await page.evaluate(statusText),
      'The browser has not given the WebGL context back. Reload the page to start the program again.');
    assert.deepEqual(await problems(page, { contextLoss: true }), []);
  });

  // A server of the site whose answers for some pictures are the case's own:
  // `answers[path](request, response)`.
  async function serveWith(answers) {
    const sockets = new Set();
    const server = createServer((request, response) => {
      const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
      if (answers[path]) return answers[path](request, response);
      const file = join(site, normalize(path === '/' ? '/index.html' : path));
      let size;
      try {
        size = statSync(file).size;
      } catch {
        response.writeHead(404).end();
        return;
      }
      const type = file.endsWith('.html') ? 'text/html' : file.endsWith('.js') ? 'text/javascript'
        : file.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Content-Length': size });
      createReadStream(file).pipe(response);
    });
    server.on('connection', (socket) => {
      sockets.add(socket);
      socket.on('close', () => sockets.delete(socket));
    });
    await new Promise((done) => server.listen(0, '127.0.0.1', done));
    const close = server.close.bind(server);
    server.close = () => {
      for (const socket of sockets) socket.destroy();
      close();
    };
    return { server, url: `http://127.0.0.1:${server.address().port}/` };
  }

  const normalMapBytes = () => readFileSync(join(site, normalMap));
  const notFoundLine = (url, name) => `${name}: not found in ${url} ` +
    '(the pictures are read from Data/ in the folder the program is started in)\n';

  test('a slow picture is named while the page waits for it, with how much has arrived', async (t) => {
    const bytes = normalMapBytes();
    let release;
    const served = await serveWith({
      ['/' + normalMap]: (request, response) => {
        response.writeHead(200, { 'Content-Type': 'image/bmp', 'Content-Length': bytes.length });
        response.write(bytes.subarray(0, 1000));
        release = () => response.end(bytes.subarray(1000));
      },
    });
    const page = await openPage(t, '', { served });
    await page.waitFor(`${loadingText}.includes('${normalMap}: 1,000 of 196,662 bytes arrived')`);
    assert.equal(await page.evaluate(statusText), 'Loading\u2026');
    release();
    await page.waitFor(startedUp);
    assert.equal(await page.evaluate(statusText), 'Running.');
    assert.equal(await page.evaluate(loadingText), '');
    assert.equal(await consoleText(page, 'stdout'), confirmation);
    assert.deepEqual(await problems(page), []);
  });

  test('downloads that fail: a 404 with the status, one cut short, one that times out', async (t) => {
    const literally = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const cases = [
      {
        name: colourPicture,
        answer: (request, response) => response.writeHead(404, 'Not Found').end(),
        line: (url) => `${colourPicture}: ${url}${colourPicture} answered 404 Not Found.`,
      },
      {
        name: normalMap,
        answer: (request, response) => {
          response.writeHead(200, { 'Content-Type': 'image/bmp', 'Content-Length': 196662 });
          response.write(normalMapBytes().subarray(0, 98331), () => response.destroy());
        },
        // However much of it the browser hands on before it gives up.
        line: (url) => new RegExp(`^${literally(`${normalMap}: the download from ${url}${normalMap}`)} was cut short: ` +
          '[0-9,]+ of 196,662 bytes arrived\\. Reload the page to try again\\.$'),
      },
      {
        name: normalMap,
        answer: () => {},  // never answered
        line: (url) => `${normalMap}: nothing arrived from ${url}${normalMap} for 1 s: ` +
          'the download timed out, and the picture is taken as missing.',
      },
    ];
    for (const c of cases) {
      const served = await serveWith({ ['/' + c.name]: c.answer });
      const page = await openPage(t, '', { served, beforeScripts: 'window.bumpmapDownloadTimeout = 1;' });
      await page.waitFor(ended);
      const line = c.line(page.url);
      if (line instanceof RegExp) assert.match(await page.evaluate(loadingText), line);
      else assert.equal(await page.evaluate(loadingText), line);
      assert.equal(await consoleText(page, 'stderr'), notFoundLine(page.url, c.name));
      assert.equal(await consoleText(page, 'stdout'), 'Problem with texture loading');
      assert.deepEqual(page.dialogs, []);
      assert.deepEqual((await problems(page, { missing: [c.name] })).filter((p) => !/ERR_CONTENT_LENGTH_MISMATCH|net::ERR_/.test(p)), []);
      await page.done();
    }
  });

  // axe-core, as the browser driver's package.json pins it (tools/web.sh
  // test installs it beside the driver).
  const axeSource = () => readFileSync(join(root, 'tools/browser/node_modules/axe-core/axe.min.js'), 'utf8');

  test('the accessibility check finds nothing, on the turning page and on a held view', async (t) => {
    const cases = [
      { query: '' },
      { query: `?stage=${stageWord.lightVectors}&angle=90&light=1,2` },
    ];
    for (const { query } of cases) {
      const page = await openPage(t, query);
      await page.waitFor(startedUp);
      await page.evaluate(axeSource());
      // Its default rules, best practices among them.
      const { violations, passes } = await page.evaluate(`axe.run(document).then((r) => ({
        violations: r.violations.map((v) => ({ id: v.id, help: v.help, nodes: v.nodes.map((n) => n.html) })),
        passes: r.passes.length }))`);
      t.diagnostic(`${query || 'the default page'}: ${passes} rules passed`);
      assert.deepEqual(violations, [], query);
      assert.deepEqual(await problems(page), []);
      await page.done();
    }
  });
});
