// The manual's picture of the web page, docs/web-page.png: the page in
// headless Chromium, showing the still at the stage pictures' angle (the angle of
// docs/stages/final.png) above its console, with the explorer's controls
// beside it. Run by tools/web.sh picture, which builds the page first (the
// stage pictures and the icons are tools/pictures.sh's):
//
//   node tools/web_picture.mjs OUTPUT.png
import { writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from './browser/browser.mjs';
import { servePage } from './serve_page.mjs';

const output = process.argv[2];
if (!output) {
  console.error('usage: node tools/web_picture.mjs OUTPUT.png');
  process.exit(2);
}
const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { server, url } = await servePage(join(root, 'build-web'));
const browser = await launchBrowser({ windowSize: '1300,1000' });
try {
  const page = await browser.newPage();
  await page.goto(`${url}?stage=final`);
  await page.waitFor('bumpmapPage.still !== null');
  // The canvas, the console below it and the controls beside them, with the
  // page's margin around them.
  const box = await page.evaluate(`(() => {
    const view = document.querySelector('.view').getBoundingClientRect();
    const bottom = Math.max(document.getElementById('console').getBoundingClientRect().bottom,
                            document.getElementById('explorer').getBoundingClientRect().bottom);
    const right = document.getElementById('explorer').getBoundingClientRect().right;
    return { x: view.x - 8, y: view.y - 8, width: right - view.x + 16, height: bottom - view.y + 16 };
  })()`);
  writeFileSync(output, await page.screenshot(box));
  console.log(`${output}: ${box.width}x${box.height}`);
  await page.close();
} finally {
  await browser.close();
  server.close();
}
