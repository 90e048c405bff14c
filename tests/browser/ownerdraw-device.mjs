// Owner-drawn controls on the page, on a real device: ownerdrawn.exe (a
// test program whose window draws its BS_OWNERDRAW button red and blue,
// green and yellow after an odd number of clicks, and its owner-drawn list
// box's rows green and magenta, navy when selected) shows them as the
// program drew them, their surfaces with no face or rows of the page's own
// over them, at every zoom; a click on the page presses the button or
// selects a row and the program's new drawing shows. Pictures go into
// $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { api, coloursIn, findWindow, shootScreen, waitScreen } from './helpers.mjs';
import { setZoom, zoomOf } from './fixturepage.mjs';
import { BUILD, sharedBrowser, sharedDevice } from './shared.mjs';

describe('owner-drawn controls on the page', { timeout: 90000 }, () => {
  let device, context, page, pid, button, list;

  before(async () => {
    device = await sharedDevice('ppc');
    mkdirSync(path.join(device.state, 'root', 'Test'), { recursive: true });
    copyFileSync(path.join(BUILD, 'testimage', 'Test', 'ownerdrawn.exe'),
      path.join(device.state, 'root', 'Test', 'ownerdrawn.exe'));
    context = await (await sharedBrowser()).newContext({ viewport: { width: 1100, height: 1000 } });
    page = await context.newPage();
    await page.goto(device.url);
    await page.waitForFunction(() => document.documentElement.dataset.transport === 'socket', null, { timeout: 15000 });
    ({ pid } = await api(device, 'POST', '/api/launch', { path: '\\Test\\ownerdrawn.exe' }));
    const screen = await waitScreen(device, (s) => {
      const b = findWindow(s, (w) => w.pid === pid && w.class === 'Button');
      return b && b.surface?.drawn >= 1;
    }, 'the owner-drawn button painted');
    button = findWindow(screen, (w) => w.pid === pid && w.class === 'Button');
    const isList = (w) => w.pid === pid && w.class === 'ListBox';
    list = findWindow(await waitScreen(device, (s) => findWindow(s, isList)?.surface, 'the owner-drawn list painted'),
      isList);
    for (const w of [button, list])
      await page.locator(`canvas.surface[data-hwnd="${w.hwnd}"][data-applied]`).waitFor({ timeout: 10000 });
  });
  after(async () => {
    const top = button && (await api(device, 'GET', '/api/screen')).windows.find((w) => w.pid === pid);
    if (top) await api(device, 'POST', '/api/post', { hwnd: top.hwnd, msg: 0x0010 }).catch(() => {});  // WM_CLOSE
    await context?.close();
  });

  // The page's colours at these client points of a window, at the page's zoom.
  async function onPage(points, file, w = button) {
    const f = await zoomOf(page);
    const png = await shootScreen(page);
    if (file) writeFileSync(file, png);
    const [cl, ct] = w.client;
    const at = points.map(([x, y]) => [Math.floor((cl + x + 0.5) * f), Math.floor((ct + y + 0.5) * f)]);
    return (await coloursIn(page, png, at)).map((c) => c.toString(16));
  }
  // Its corners, either side of its middle (where a face would write its
  // text) and its far corner.
  const points = [[0, 0], [1, 1], [57, 20], [62, 20], [118, 38], [119, 39]];

  test('the page shows what the program drew, and no face of its own', async () => {
    const el = page.locator(`[data-win="${button.hwnd}"]`);
    assert.equal(await el.locator('.btn-push').count(), 0, 'no face drawn');
    assert.equal(await el.locator('.btn-text').count(), 0, 'no text drawn');
    const artifacts = path.join(BUILD, 'test-artifacts');
    mkdirSync(artifacts, { recursive: true });
    for (const z of [1, 2, 'fit']) {
      await setZoom(page, z);
      assert.deepEqual(await onPage(points, path.join(artifacts, `ownerdraw-zoom-${z}.png`)),
        ['ff0000', 'ff0000', 'ff0000', 'ff', 'ff', 'ff'], `zoom ${z}`);
    }
    await setZoom(page, 1);
  });

  test('a click on the page presses it and the program draws it again', async () => {
    const box = await page.locator('#screen').boundingBox();
    const f = await zoomOf(page);
    const [cl, ct, cr, cb] = button.client;
    await page.mouse.click(box.x + ((cl + cr) / 2) * f, box.y + ((ct + cb) / 2) * f);
    await waitScreen(device, (s) => findWindow(s, (w) => w.hwnd === button.hwnd)?.surface?.drawn > button.surface.drawn,
      'the button drawn again');
    const end = Date.now() + 10000;
    let seen;
    for (;;) {
      seen = await onPage(points);
      if (seen[0] === 'ff00' && seen[5] === 'ffff00') break;
      assert.ok(Date.now() < end, `the page shows ${seen}`);
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.deepEqual(seen, ['ff00', 'ff00', 'ff00', 'ffff00', 'ffff00', 'ffff00']);
  });

  test('an owner-drawn list shows its rows as drawn, and a click selects one', async () => {
    assert.equal(await page.locator(`[data-win="${list.hwnd}"] .lb-row`).count(), 0, 'no rows drawn by the page');
    // Each row's middle, and the third row's, which holds no item.
    const rows = [[60, 10], [60, 30], [60, 50]];
    assert.deepEqual(await onPage(rows, null, list), ['ff00', 'ff00ff', 'ffffff']);
    const box = await page.locator('#screen').boundingBox();
    const f = await zoomOf(page);
    await page.mouse.click(box.x + (list.client[0] + 60) * f, box.y + (list.client[1] + 30) * f);
    const end = Date.now() + 10000;
    let seen;
    for (;;) {
      seen = await onPage(rows, null, list);
      if (seen[1] === '80') break;
      assert.ok(Date.now() < end, `the page shows ${seen}`);
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.deepEqual(seen, ['ff00', '80', 'ffffff']);
  });
});
