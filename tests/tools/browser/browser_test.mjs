// The browser driver's own waits (tools/browser/browser.mjs), in headless
// Chromium and Firefox ESR: a wait goes on through a page that reloads
// itself, also when it meets the new document while that is still being
// read, before the element the expression names is there. Run by
// tools/web.sh test, under an X display (Firefox needs one):
//
//   node tests/tools/browser/browser_test.mjs [chromium|firefox]...
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';

import { engines, launchBrowser } from '../../../tools/browser/browser.mjs';

const chosen = process.argv.slice(2);

// A page that reloads itself once it is there; the second time its first
// half comes, without #status, and the rest only after a pause.
async function reloadingPage() {
  let loads = 0;
  const server = createServer((request, response) => {
    loads += 1;
    response.writeHead(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' });
    if (loads === 1) {
      response.end('<!DOCTYPE html><p id="status">first</p><script>setTimeout(() => location.reload(), 300)</script>');
      return;
    }
    response.write(`<!DOCTYPE html><p>${'still being read '.repeat(500)}</p>`);
    setTimeout(() => response.end('<p id="status" data-done="yes">second</p>'), 1000);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

for (const engine of chosen.length ? chosen : engines) describe(engine, () => {
  let browser;
  before(async () => {
    browser = await launchBrowser({ engine });
  });
  after(() => browser?.close());

  test('a wait goes on through a reload, and through the new document while it is read', async (t) => {
    const { server, url } = await reloadingPage();
    t.after(() => server.close());
    const page = await browser.newPage();
    t.after(page.close);
    await page.goto(url);
    await page.waitFor(`document.getElementById('status').dataset.done === 'yes'`);
    assert.equal(await page.evaluate(`document.getElementById('status').textContent`), 'second');
    // An expression that fails in a document read whole still fails the wait.
    await assert.rejects(page.waitFor(`document.getElementById('nothing').dataset.done`), /null/);
  });
});
