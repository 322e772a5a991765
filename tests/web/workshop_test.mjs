// The page's workshop in headless Chromium and Firefox ESR, the same cases in
// each, each in a fresh page: the normal maps it makes against make_data's
// files for the same pictures and settings, byte for byte, with its lines and
// its command, and no frame waiting for the GPU meanwhile; a map made and saved, on the page's cube and in the desktop
// program, against the shading model; the convention check and the flip; the
// settings in the address, and the keyboard alone; bad height maps; and the
// accessibility check. Run by tools/web.sh test [chromium|firefox], under an
// X display (Firefox's WebGL needs one):
//
//   node tests/web/workshop_test.mjs [chromium|firefox]...
//
// With no engine named, both. Beside page_support.mjs's variables it reads
// BUMPMAP_MAKE_DATA and BUMPMAP_STAGE_PICTURES, the native make_data and
// stage_pictures (build/tools/make_data/make_data and
// build/tools/stage_pictures/stage_pictures by default); its pictures are
// written at test time by ImageMagick, as the native tests' are.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

import { launchBrowser } from '../../tools/browser/browser.mjs';
import { servePage } from '../../tools/serve_page.mjs';
import {
  chosenEngines, colourPicture, facts, normalMap, openPage as openPageIn, problems, root, scratchFolder, site,
  stageWord, startedUp, stillsTest, waitingCalls, writeStill,
} from './page_support.mjs';

const makeData = process.env.BUMPMAP_MAKE_DATA || join(root, 'build/tools/make_data/make_data');
const stagePictures = process.env.BUMPMAP_STAGE_PICTURES || join(root, 'build/tools/stage_pictures/stage_pictures');
const stageAngle = 230;
const [lightX, lightY] = facts.lightPosition;
// The files the page saves: the program's normal map, and the 16-bit PNG
// of the same name.
const bmpName = facts.normalMap, pngName = facts.normalMap.replace(/[.][^.]*$/, '.png');
const madeFrom = (name) => `${bmpName} made from ${name}:`;

// The files the page saves, kept where the test reads them: every download
// link's target, fetched as it is clicked, in base64 by file name.
const keepDownloads = `window.bumpmapSaved = {};
  HTMLAnchorElement.prototype.click = function () {
    const name = this.download;
    window.bumpmapSaved[name] = fetch(this.href).then((r) => r.arrayBuffer()).then((buffer) => {
      const bytes = new Uint8Array(buffer);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    });
  };`;

let browser;
const openPage = (t, query = '', options = {}) =>
  openPageIn(t, browser, query, { ...options, beforeScripts: keepDownloads + (options.beforeScripts || '') });

const text = (id) => `document.getElementById('${id}').textContent`;
const mapLine = text('height-map-line');

function run(program, args, options = {}) {
  const r = spawnSync(program, args, { encoding: 'buffer', ...options });
  assert.equal(r.error, undefined, `${program}: ${r.error}`);
  return { status: r.status, out: r.stdout.toString('latin1'), err: r.stderr.toString('latin1'), bytes: r.stdout };
}
function shell(folder, command) {
  const r = run('/bin/sh', ['-c', command], { cwd: folder });
  assert.equal(r.status, 0, `${command}: ${r.err}`);
}

// The map made, shown, and its check come.
const checked = (name) => `${text('check-line')}.startsWith(${JSON.stringify(madeFrom(name))}) &&
  !${text('check-line')}.endsWith('checking\u2026')`;

// A height map chosen in the page, and its first map made and checked.
async function choose(page, path, name) {
  await page.chooseFile('#height-map', path);
  await page.waitFor(checked(name), 60);
}

// The settings put in the controls as a reader does, each control's own
// event after it; resolves once the map for them is shown, which its command
// tells, and checked.
async function setSettings(page, name, settings, command) {
  await page.evaluate(`(() => {
    const s = ${JSON.stringify(settings)};
    const set = (id, property, value, event) => {
      const control = document.getElementById(id);
      if (control[property] === value) return;
      control[property] = value;
      control.dispatchEvent(new Event(event));
    };
    set('depth', 'value', String(s.depth), 'input');
    set('filter', 'value', s.filter, 'change');
    set('wrap', 'checked', s.wrap, 'change');
    set('green', 'value', s.green, 'change');
    set('invert', 'checked', s.invert, 'change');
  })()`);
  await page.waitFor(`${text('command')} === ${JSON.stringify(command)} && ${checked(name)}`, 60);
}

async function saved(page, button, name) {
  await page.evaluate(`delete window.bumpmapSaved[${JSON.stringify(name)}];
    document.getElementById(${JSON.stringify(button)}).click()`);
  await page.waitFor(`window.bumpmapSaved[${JSON.stringify(name)}]`, 60);
  return Buffer.from(await page.evaluate(`window.bumpmapSaved[${JSON.stringify(name)}]`), 'base64');
}

// make_data's options for settings, as its usage words them.
function optionsOf(s) {
  return [s.depth !== 4 && `--depth ${s.depth}`, s.filter !== 'central' && `--filter ${s.filter}`,
          s.wrap && '--wrap', s.green === 'down' && '--green down', s.invert && '--invert'].filter(Boolean).join(' ');
}
const settingsOf = (s) => ({ depth: 4, filter: 'central', wrap: false, green: 'up', invert: false, ...s });

// A PNG's header chunk and its pixel data, inflated: two PNGs with equal ones
// hold the same pixels, whatever their deflate made of them.
function pngContent(bytes) {
  const chunks = { IDAT: [] };
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    if (type === 'IDAT') chunks.IDAT.push(bytes.subarray(at + 8, at + 8 + length));
    else chunks[type] = bytes.subarray(at + 8, at + 8 + length);
    at += 12 + length;
  }
  return { header: chunks.IHDR, pixels: inflateSync(Buffer.concat(chunks.IDAT)), chunks: Object.keys(chunks) };
}

// The 8-bit reading of a 16-bit binary PGM, as each browser decodes a 16-bit
// PNG: its high byte (Chromium) or rounded (Firefox).
function eightBitReadings(pgm16) {
  const header = /^P5\s+(\d+)\s+(\d+)\s+65535\s/.exec(pgm16.toString('latin1', 0, 40));
  const width = Number(header[1]), height = Number(header[2]), data = pgm16.subarray(header[0].length);
  const high = Buffer.alloc(width * height), rounded = Buffer.alloc(width * height);
  for (let i = 0; i < width * height; ++i) {
    const v = data.readUInt16BE(2 * i);
    high[i] = v >> 8;
    rounded[i] = Math.round(v / 257);
  }
  const head = Buffer.from(`P5\n${width} ${height}\n255\n`);
  return { high: Buffer.concat([head, high]), rounded: Buffer.concat([head, rounded]) };
}

// The pictures, 75 x 50 (rows that BMP pads, sides not powers of two), of
// every kind the page reads: the browser's decoders for PNG and JPEG, the
// page's own readers for the rest. `exact`: make_data's map of the file
// itself is the page's; otherwise the page's is make_data's for the pixels
// the browser read, at 8 bits.
const heightMaps = [
  { name: 'grey8.png', convert: '-colorspace gray -depth 8 -define png:exclude-chunks=all', exact: true },
  { name: 'colour8.png', convert: '-depth 8', exact: true },  // with ImageMagick's gamma and colour chunks
  { name: 'grey16.png', convert: '-colorspace gray -depth 16 -define png:bit-depth=16', exact: false },
  { name: 'colour.jpg', convert: '-quality 85', exact: true },
  { name: 'turned.jpg', turn: 'colour.jpg', exact: true },
  { name: 'turned.png', turn: 'grey8.png', exact: true },
  { name: 'colour.bmp', convert: 'BMP3:', exact: true },
  { name: 'palette.bmp', convert: '-colors 16 -type palette BMP3:', exact: true },
  { name: 'grey16.pgm', convert: '-colorspace gray -depth 16', exact: true },
  { name: 'colour.ppm', convert: '-depth 8', exact: true },
];
// Each filter, both conventions, wrap and invert, and depths above and below one.
const settingsTable = [
  {},
  { depth: 12, filter: 'sobel' },
  { depth: 0.5, filter: 'scharr', wrap: true },
  { depth: 30, green: 'down', invert: true },
  { depth: 2.5, filter: 'sobel', wrap: true, green: 'down', invert: true },
].map(settingsOf);

// Pictures that say to turn them a quarter (Exif's orientation 6), which
// browsers do and make_data does not: a JPEG with it in an APP1 segment, a
// PNG with it in an eXIf chunk.
const orientation = Buffer.from('4d4d002a00000008000101120003000000010006000000000000', 'hex');
function crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}
function turned(file) {
  if (file[0] === 0xff) {
    const exif = Buffer.concat([Buffer.from([0xff, 0xe1, 0, 0]), Buffer.from('Exif\0\0', 'latin1'), orientation]);
    exif.writeUInt16BE(exif.length - 2, 2);
    return Buffer.concat([file.subarray(0, 2), exif, file.subarray(2)]);
  }
  const chunk = Buffer.concat([Buffer.alloc(4), Buffer.from('eXIf'), orientation, Buffer.alloc(4)]);
  chunk.writeUInt32BE(orientation.length, 0);
  chunk.writeUInt32BE(crc32(chunk.subarray(4, chunk.length - 4)), chunk.length - 4);
  return Buffer.concat([file.subarray(0, 33), chunk, file.subarray(33)]);  // after the header chunk
}

function writeHeightMaps(folder) {
  shell(folder, 'convert -size 75x50 -seed 7 plasma:fractal -blur 0x1 source.png');
  for (const h of heightMaps) {
    if (h.turn) {
      writeFileSync(join(folder, h.name), turned(readFileSync(join(folder, h.turn))));
    } else {
      shell(folder, `convert source.png ${h.convert}${h.convert.endsWith(':') ? '' : ' '}${h.name}`);
    }
  }
}

// axe-core, as the browser driver's package.json pins it.
const axeSource = () => readFileSync(join(root, 'tools/browser/node_modules/axe-core/axe.min.js'), 'utf8');

for (const engine of chosenEngines()) describe(engine, () => {
  before(async () => {
    browser = await launchBrowser({ engine });
  });
  after(() => browser?.close());

  test('the maps are make_data\'s: byte for byte BMPs, pixel for pixel PNGs, its lines, its command and its check', async (t) => {
    const folder = scratchFolder();
    writeHeightMaps(folder);
    const page = await openPage(t, '', { beforeScripts: waitingCalls });
    await page.waitFor(startedUp);
    for (const h of heightMaps) {
      const path = join(folder, h.name);
      await choose(page, path, h.name);
      // What the page takes for the picture, where that is not the file.
      let readings = { file: path };
      if (!h.exact) {
        assert.match(await page.evaluate(text('page-reads')), /16 bits a channel, which the browser hands the page at 8/);
        shell(folder, `convert ${h.name} -depth 16 pgm:${h.name}.pgm`);
        const eight = eightBitReadings(readFileSync(join(folder, `${h.name}.pgm`)));
        writeFileSync(join(folder, `${h.name}.high.pgm`), eight.high);
        writeFileSync(join(folder, `${h.name}.rounded.pgm`), eight.rounded);
        readings = { 'the high byte': join(folder, `${h.name}.high.pgm`), rounded: join(folder, `${h.name}.rounded.pgm`) };
      } else {
        assert.equal(await page.evaluate(`/16 bits/.test(${text('page-reads')})`), false);
      }
      assert.match(await page.evaluate(text('page-reads')), /Its sides are not powers of two/);
      for (const s of settingsTable) {
        const label = `${h.name} ${optionsOf(s) || '(defaults)'}`;
        const command = ['build/tools/make_data/make_data', '--height-map', optionsOf(s), h.name, normalMap]
          .filter(Boolean).join(' ');
        await setSettings(page, h.name, s, command);
        const bmp = await saved(page, 'save-bmp', bmpName);
        const png = await saved(page, 'save-png', pngName);
        // The page's own command, run with the files of this test.
        const argv = command.split(' ').slice(1, -1);
        const out = join(folder, 'out.bmp'), outPng = join(folder, 'out.png');
        let matched = null, made = null;
        for (const [reading, input] of Object.entries(readings)) {
          made = run(makeData, [...argv.slice(0, -1), input, out]);
          assert.equal(made.status, 0, `${label}: ${made.err}`);
          if (readFileSync(out).equals(bmp)) {
            matched = reading;
            break;
          }
        }
        assert.notEqual(matched, null, `${label}: the page's ${bmpName} is not make_data's`);
        if (!h.exact) t.diagnostic(`${h.name}: the browser read the 16-bit PNG at 8 bits by ${matched}`);
        assert.equal(await page.evaluate(text('relief')), made.out, `${label}: the relief lines`);
        const pngMade = run(makeData, [...argv.slice(0, -1), readings[matched] || readings.file, outPng]);
        assert.equal(pngMade.status, 0);
        const ours = pngContent(png), theirs = pngContent(readFileSync(outPng));
        assert.deepEqual(ours.chunks, ['IDAT', 'IHDR', 'IEND'], `${label}: the PNG's chunks`);
        assert.ok(ours.header.equals(theirs.header) && ours.pixels.equals(theirs.pixels), `${label}: the 16-bit PNG's pixels`);
        const check = run(makeData, ['--check', out]);
        assert.equal(await page.evaluate(text('check-line')),
          `${madeFrom(h.name)} ${check.out.slice(out.length + 2, -1)}`, `${label}: the check`);
      }
    }
    // An independent decoder of the saved PNG (ImageMagick, which checks its
    // chunks' CRCs and its zlib stream) reads what make_data's reads.
    const page16 = join(folder, 'page16.png');
    writeFileSync(page16, await saved(page, 'save-png', pngName));
    const decoded = (file) => run('convert', [file, '-depth', '16', 'ppm:-']);
    assert.equal(decoded(page16).status, 0, decoded(page16).err);
    assert.ok(decoded(page16).bytes.equals(decoded(join(folder, 'out.png')).bytes));
    // Not one of the page's frames waited for the GPU while maps were made
    // and shown (its first frames make what the emulation needs).
    assert.deepEqual((await page.evaluate('window.bumpmapWaitingCalls')).filter((c) => c.frame >= 2), []);
    // A picture of 2048 x 2048 or more: the page says that each change takes a moment.
    shell(folder, 'convert -size 2048x2048 xc:gray50 -depth 8 large.png');
    await choose(page, join(folder, 'large.png'), 'large.png');
    assert.equal(await page.evaluate(text('page-reads')),
      'A picture this large takes a moment for each change; the cube keeps its map until the new one is made.');
    assert.deepEqual(await problems(page), []);
  });

  test('a map made on the page is drawn as the model has it there, and saved, in the desktop program', async (t) => {
    const folder = scratchFolder();
    // Tiles with sharp edges, as the shipped map has: the shading model's
    // tolerance was measured on such a map (gentle slopes that face the
    // light at a glancing angle draw up to 5/255 from it on the desktop).
    shell(folder, 'convert -size 128x128 xc:black -fill white -draw "rectangle 16,16 56,56" ' +
                  '-draw "rectangle 72,16 112,56" -draw "rectangle 16,72 112,112" -colorspace gray -depth 8 tiles.png');
    const s = settingsOf({ depth: 8, filter: 'scharr' });
    const page = await openPage(t, `?stage=${stageWord.final}&angle=${stageAngle}&depth=8&filter=scharr`);
    await page.waitFor('bumpmapPage.still !== null');
    await choose(page, join(folder, 'tiles.png'), 'tiles.png');
    const bmp = await saved(page, 'save-bmp', bmpName);
    const theirs = join(folder, 'make_data.bmp');
    assert.equal(run(makeData, ['--height-map', '--depth', '8', '--filter', 'scharr', join(folder, 'tiles.png'), theirs]).status, 0);
    assert.ok(bmp.equals(readFileSync(theirs)), 'the page\'s map is not make_data\'s');
    assert.equal(await page.evaluate(text('command')), `build/tools/make_data/make_data --height-map ${optionsOf(s)} tiles.png ${normalMap}`);
    const still = await page.evaluate('bumpmapPage.capture()');
    assert.deepEqual(await problems(page), []);
    await page.done();

    // The desktop program's own start-up and frame, reading the page's map
    // from its Data/ (tools/stage_pictures draws them at the stage angle).
    const desktop = join(folder, 'desktop');
    mkdirSync(join(desktop, 'Data'), { recursive: true });
    writeFileSync(join(desktop, normalMap), bmp);
    copyFileSync(join(site, colourPicture), join(desktop, colourPicture));
    const drawn = run(stagePictures, [join(desktop, 'stills')], { cwd: desktop });
    assert.equal(drawn.status, 0, `${stagePictures}: ${drawn.err}`);

    const views = join(folder, 'views');
    mkdirSync(views);
    writeStill(join(views, 'page.ppm'), still);
    copyFileSync(join(desktop, 'stills/final.png'), join(views, 'desktop.png'));
    writeFileSync(join(views, 'views.txt'), [`page.ppm ${stageWord.final} ${stageAngle} ${lightX} ${lightY} ${theirs}`,
      `desktop.png ${stageWord.final} ${stageAngle} ${lightX} ${lightY} ${theirs}`].join('\n') + '\n');
    const check = run(stillsTest, ['--gtest_filter=PageStills.ExplorerViews*'], { env: { ...process.env, BUMPMAP_PAGE_STILLS: views } });
    assert.equal(check.status, 0, `${stillsTest}:\n${check.out}${check.err}`);
    for (const line of check.out.split('\n')) if (line.includes('pixels inside faces')) t.diagnostic(line);
  });

  test('the check of the shown map: the shipped one, one made green down, each flipped for the view', async (t) => {
    const folder = scratchFolder();
    const page = await openPage(t, `?stage=${stageWord.normalMap}&angle=${stageAngle}`);
    await page.waitFor(`bumpmapPage.still !== null && ${text('check-line')} !== ''`);
    // Unasked, the shipped map is not checked, and the workshop's worker
    // and module are not fetched: a reader who never uses them never loads them.
    const workerFetched = `performance.getEntriesByType('resource').some((e) => e.name.endsWith('/workshop_worker.js'))`;
    assert.equal(await page.evaluate(text('check-line')), `${normalMap}: not checked yet`);
    assert.equal(await page.evaluate(workerFetched), false);
    // Asked while no worker can start: the line says why, and the check is
    // offered again.
    await page.evaluate(`window.realWorker = Worker;
      window.Worker = class { constructor() { setTimeout(() => this.onerror({ message: 'no worker here', preventDefault() {} })); }
        postMessage() {} terminate() {} }`);
    await page.evaluate(`document.getElementById('check-map').click()`);
    await page.waitFor(`${text('check-line')} === ${JSON.stringify(`${normalMap}: cannot make it (no worker here)`)}`);
    assert.equal(await page.evaluate(`document.getElementById('check-map').disabled`), false);
    await page.evaluate('window.Worker = realWorker');
    // Asked: make_data --check's line, as run in the page's folder.
    await page.evaluate(`document.getElementById('check-map').click()`);
    await page.waitFor(`!${text('check-line')}.endsWith('checking\u2026') && !${text('check-line')}.endsWith('not checked yet')`);
    assert.equal(await page.evaluate(workerFetched), true);
    assert.equal(await page.evaluate(`document.getElementById('check-map').disabled`), true);
    const shipped = run(makeData, ['--check', normalMap], { cwd: site });
    assert.equal(await page.evaluate(text('check-line')), shipped.out.slice(0, -1));
    assert.match(shipped.out, /: reads as green up \(/);
    const before = await page.evaluate('bumpmapPage.capture()');

    // Flipped: the line of the map with green flipped, the option that
    // does it for good, and the cube showing the flipped map.
    const map = readFileSync(join(site, normalMap)), flipped = Buffer.from(map);
    for (let i = map.readUInt32LE(10) + 1; i < map.length; i += 3) flipped[i] = 255 - map[i];  // B, G, R; no padding at 256
    mkdirSync(join(folder, 'Data'));
    writeFileSync(join(folder, normalMap), flipped);
    const flippedLine = run(makeData, ['--check', normalMap], { cwd: folder }).out.slice(0, -1);
    assert.match(flippedLine, /: reads as green down \(/);
    await page.evaluate(`document.getElementById('flip-green').click()`);
    await page.waitFor(`${text('check-line')} === ${JSON.stringify(flippedLine)}`);
    assert.equal(await page.evaluate(`document.getElementById('flip-green').getAttribute('aria-pressed')`), 'true');
    assert.match(await page.evaluate(text('flip-line')), /flipped for the view only\. For good: make_data --height-map --green down/);
    const shownFlipped = await page.evaluate('bumpmapPage.capture()');
    await page.evaluate(`document.getElementById('flip-green').click()`);
    await page.waitFor(`${text('check-line')} === ${JSON.stringify(shipped.out.slice(0, -1))}`);
    assert.equal(await page.evaluate(text('flip-line')), '');
    assert.equal((await page.evaluate('bumpmapPage.capture()')).rgba, before.rgba, 'flipped back, the cube is not as it was');

    // A map made green down reads so; flipped, it reads green up, and the
    // option that does it for good is the Green control.
    shell(folder, 'convert -size 64x64 -seed 9 plasma:fractal -blur 0x2 -depth 8 cone.png');
    await page.evaluate(`document.getElementById('green').value = 'down';
      document.getElementById('green').dispatchEvent(new Event('change'))`);
    await choose(page, join(folder, 'cone.png'), 'cone.png');
    assert.ok((await page.evaluate(text('check-line'))).startsWith(`${madeFrom('cone.png')} reads as green down (`));
    await page.evaluate(`document.getElementById('flip-green').click()`);
    await page.waitFor(`/: reads as green up \\(/.test(${text('check-line')})`);
    assert.match(await page.evaluate(text('flip-line')), /Green points up above \(make_data without --green down\)/);
    assert.deepEqual(await problems(page), []);
    await page.done();
    const views = join(folder, 'views');
    mkdirSync(views);
    writeStill(join(views, 'flipped.ppm'), shownFlipped);
    writeFileSync(join(views, 'views.txt'),
      `flipped.ppm ${stageWord.normalMap} ${stageAngle} ${lightX} ${lightY} ${join(folder, normalMap)}\n`);
    const check = run(stillsTest, ['--gtest_filter=PageStills.ExplorerViews*'], { env: { ...process.env, BUMPMAP_PAGE_STILLS: views } });
    assert.equal(check.status, 0, `${stillsTest}:\n${check.out}${check.err}`);
  });

  test('a map made, and one flipped, stay on the cube through a lost WebGL context, and a map dropped on it is made', async (t) => {
    const folder = scratchFolder();
    shell(folder, 'convert -size 64x64 -seed 6 plasma:fractal -blur 0x2 -depth 8 h.png');
    const page = await openPage(t, `?stage=${stageWord.normalMap}&angle=${stageAngle}`);
    await page.waitFor(`bumpmapPage.still !== null && ${text('check-line')} !== ''`);
    // Dropped on the canvas, as a reader drags a file there.
    const bytes = readFileSync(join(folder, 'h.png')).toString('base64');
    await page.evaluate(`(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob('${bytes}'), (c) => c.charCodeAt(0))], 'dropped.png'));
      Module.canvas.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    })()`);
    await page.waitFor(checked('dropped.png'));
    const lostAndBack = async () => {
      await page.evaluate(`window.contextLoss = Module.ctx.getExtension('WEBGL_lose_context'); contextLoss.loseContext()`);
      await page.waitFor('bumpmapPage.contextLost');
      await page.evaluate('contextLoss.restoreContext()');
      await page.waitFor(`!bumpmapPage.contextLost && ${text('status')} === 'Running.'`);
      return (await page.evaluate('bumpmapPage.capture()')).rgba;
    };
    for (const flip of [false, true]) {
      if (flip) {
        await page.evaluate(`document.getElementById('flip-green').click()`);
        await page.waitFor(`${text('flip-line')} !== ''`);
      }
      const shown = (await page.evaluate('bumpmapPage.capture()')).rgba;
      assert.equal(await lostAndBack(), shown, flip ? 'the flipped map' : 'the map made');
    }
    assert.deepEqual(await problems(page, { contextLoss: true }), []);
  });

  test('the settings live in the address: a link opens them, and the keyboard alone changes each', async (t) => {
    const all = '?depth=12&filter=sobel&wrap&green=down&invert';
    const page = await openPage(t, `?stage=${stageWord.dot3}&angle=75${all.replace('?', '&')}`);
    await page.waitFor(startedUp);
    const controls = `({ depth: document.getElementById('depth').value, filter: document.getElementById('filter').value,
      wrap: document.getElementById('wrap').checked, green: document.getElementById('green').value,
      invert: document.getElementById('invert').checked })`;
    assert.deepEqual(await page.evaluate(controls), { depth: '12', filter: 'sobel', wrap: true, green: 'down', invert: true });
    assert.equal(await page.evaluate(`document.getElementById('share').getAttribute('href')`),
      `${await page.evaluate('location.origin + location.pathname')}?stage=${stageWord.dot3}&angle=75${all.replace('?', '&')}`);
    assert.deepEqual(await problems(page), []);
    await page.done();

    // From the plain page, by the keyboard: to the depth slider, then each
    // control in turn, changed as a reader does.
    const plain = await openPage(t);
    await plain.waitFor(startedUp);
    const focused = () => plain.evaluate('document.activeElement.id');
    for (let i = 0; i < 30 && (await focused()) !== 'depth-slider'; ++i) await plain.press('Tab');
    assert.equal(await focused(), 'depth-slider');
    await plain.press('ArrowRight');  // one step: 10^0.62, in two digits
    assert.equal(await plain.evaluate(`document.getElementById('depth').value`), '4.2');
    await plain.press('Tab');
    assert.equal(await focused(), 'depth');
    for (const key of ['End', 'Backspace', 'Backspace', 'Backspace', '1', '2']) await plain.press(key);  // typed
    assert.equal(await plain.evaluate(`document.getElementById('depth').value`), '12');
    const steps = [['filter', 'ArrowDown'], ['wrap', 'Space'], ['green', 'ArrowDown'], ['invert', 'Space']];
    for (const [id, key] of steps) {
      await plain.press('Tab');
      assert.equal(await focused(), id);
      await plain.press(key);
    }
    await plain.waitFor(`location.search === '?depth=12&filter=sobel&wrap&green=down&invert'`, 5);
    // The address opened again gives the same controls.
    const search = await plain.evaluate('location.search');
    assert.deepEqual(await problems(plain), []);
    await plain.done();
    const again = await openPage(t, search);
    await again.waitFor(startedUp);
    assert.deepEqual(await again.evaluate(controls), { depth: '12', filter: 'sobel', wrap: true, green: 'down', invert: true });
    assert.deepEqual(await problems(again), []);
  });

  test('bad height maps: one line in make_data\'s words, the cube keeps its map, and nothing stays behind', async (t) => {
    const folder = scratchFolder();
    shell(folder, 'convert -size 75x50 -seed 7 plasma:fractal -depth 8 good.png && convert good.png -quality 85 good.jpg && ' +
                  'convert good.png BMP3:good.bmp && convert good.png good.pgm && convert good.png good.gif');
    const write = (name, bytes) => {
      writeFileSync(join(folder, name), bytes);
      return name;
    };
    const halved = (name) => write(`cut-${name}`, readFileSync(join(folder, name)).subarray(0, 700));
    const png = readFileSync(join(folder, 'good.png'));
    const withSides = (width, height) => {
      const bytes = Buffer.from(png);
      bytes.writeUInt32BE(width, 16);
      bytes.writeUInt32BE(height, 20);
      return bytes;
    };
    // Each is refused as make_data refuses it, but for the page's own limit.
    const cases = [
      { name: halved('good.png') }, { name: halved('good.jpg') }, { name: halved('good.bmp') }, { name: halved('good.pgm') },
      { name: write('words.png', 'not a picture\n') }, { name: 'good.gif' }, { name: write('empty.png', '') },
      { name: write('zero.png', withSides(0, 50)) }, { name: write('zero.pgm', 'P5\n0 0\n255\n') },
      { name: write('vast.png', withSides(16384, 16384)) },
      { name: write('beyond-the-page.pgm', 'P5\n5000 5000\n255\n'),
        line: '5000 x 5000 pixels is more than the page takes (at most 16,777,216 pixels in all; make_data takes larger ones)' },
      { name: write('hundred-megabytes.bin', Buffer.alloc(100 << 20, 0x5a)) },
    ];
    // A 4096 x 4096 picture of 16 bits, 96 MiB: chosen, then given up for
    // another while it is being read.
    const large = join(folder, 'large.pgm');
    writeFileSync(large, Buffer.concat([Buffer.from('P5\n4096 4096\n65535\n'), Buffer.alloc(4096 * 4096 * 2, 0x40)]));

    // The page's workers, counted; and its memory, which Chromium measures
    // for a page isolated from other origins (workers included).
    const countWorkers = `(() => {
      const Started = Worker;
      window.bumpmapWorkers = 0;
      window.Worker = function (url) {
        const worker = new Started(url), end = worker.terminate.bind(worker);
        ++window.bumpmapWorkers;
        worker.terminate = () => { --window.bumpmapWorkers; end(); };
        return worker;
      };
    })();`;
    const served = await servePage(site);
    served.server.prependListener('request', (request, response) => {
      response.setHeader('Cross-Origin-Opener-Policy', 'same-origin');
      response.setHeader('Cross-Origin-Embedder-Policy', 'require-corp');
    });
    const page = await openPage(t, `?stage=${stageWord.normalMap}&angle=${stageAngle}`, { served, beforeScripts: countWorkers });
    await page.waitFor('bumpmapPage.still !== null');
    await choose(page, join(folder, 'good.png'), 'good.png');
    const measured = engine === 'chromium' && await page.evaluate('window.crossOriginIsolated');
    const memory = () => (measured ? page.evaluate('performance.measureUserAgentSpecificMemory().then((m) => m.bytes)') : null);
    const kept = { still: (await page.evaluate('bumpmapPage.capture()')).rgba, check: await page.evaluate(text('check-line')) };
    const before = { memory: await memory(), heap: await page.evaluate('HEAP8.length') };

    const out = join(folder, 'out.bmp');
    for (const c of cases) {
      const path = join(folder, c.name);
      const refused = run(makeData, ['--height-map', path, out]);
      assert.equal(refused.status, 2, c.name);
      const line = `${c.name}: ${c.line || refused.err.slice(`make_data: ${path}: `.length, -1)}`;
      await page.chooseFile('#height-map', path);
      await page.waitFor(`${mapLine} === ${JSON.stringify(line)}`, 60);
      assert.equal((await page.evaluate('bumpmapPage.capture()')).rgba, kept.still, `${c.name}: the cube's map changed`);
      assert.equal(await page.evaluate(text('check-line')), kept.check, c.name);
    }
    const frames = await page.evaluate('window.bumpmapFrames');
    await page.chooseFile('#height-map', large);
    await page.waitFor(`${mapLine} === 'large.pgm: reading\u2026'`);
    await choose(page, join(folder, 'good.jpg'), 'good.jpg');
    await page.waitFor(`window.bumpmapFrames > ${frames + 10}`);
    assert.equal(await page.evaluate(mapLine), 'good.jpg: 75 x 50');
    // One worker is left, the shown map's; the module's memory never grew.
    assert.equal(await page.evaluate('window.bumpmapWorkers'), 1);
    const after = { memory: await memory(), heap: await page.evaluate('HEAP8.length') };
    assert.equal(after.heap, before.heap);
    if (measured) {
      t.diagnostic(`the page's memory: ${before.memory} bytes before, ${after.memory} after`);
      assert.ok(after.memory < before.memory + (8 << 20), `${after.memory} bytes after, ${before.memory} before`);
    }
    assert.deepEqual(await problems(page), []);
  });

  test('the accessibility check finds nothing with a map made and checked', async (t) => {
    const folder = scratchFolder();
    shell(folder, 'convert -size 64x64 -seed 2 plasma:fractal -depth 8 h.png');
    const page = await openPage(t, '?depth=20');
    await page.waitFor(startedUp);
    await choose(page, join(folder, 'h.png'), 'h.png');
    await page.evaluate(`document.getElementById('flip-green').click()`);
    await page.waitFor(`${text('flip-line')} !== ''`);
    await page.evaluate(axeSource());
    const { violations, passes } = await page.evaluate(`axe.run(document).then((r) => ({
      violations: r.violations.map((v) => ({ id: v.id, help: v.help, nodes: v.nodes.map((n) => n.html) })),
      passes: r.passes.length }))`);
    t.diagnostic(`${passes} rules passed`);
    assert.deepEqual(violations, []);
    assert.deepEqual(await problems(page), []);
  });
});
