// The window inspector against the fixture screen: off by default and
// remembered; its tree; the outline over the window of the row under the
// pointer at every zoom; pick mode choosing the window under the pen
// without tapping the device.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { H, ORIGIN, TOKEN, baseScreen } from './fixtures.mjs';
import { keepStorage, openPage, setZoom, zoomOf } from './fixturepage.mjs';

const row = (page, hwnd) => page.locator(`#inspect-tree [data-row="${hwnd}"]`);

async function showInspector(page) {
  await page.locator('#inspect').click();
  await page.locator('#inspector').waitFor({ state: 'visible' });
}

// A box relative to the screen's, in device pixels at factor z: [left, top, right, bottom].
const deviceBox = (box, scr, z) => [box.x - scr.x, box.y - scr.y, box.x + box.width - scr.x, box.y + box.height - scr.y]
  .map((v) => Math.round(v / z));

describe('the window inspector', { timeout: 90000 }, () => {
  test('is off by default, shown from the toolbar, and remembered', async () => {
    const { page, close } = await openPage(baseScreen(1));
    try {
      assert.equal(await page.locator('#inspector').isVisible(), false);
      assert.equal(await page.locator('#inspect').getAttribute('aria-pressed'), 'false');
      for (const shown of [true, false]) {
        await page.locator('#inspect').click();
        assert.equal(await page.locator('#inspector').isVisible(), shown);
        await keepStorage(page);
        await page.reload();
        await page.waitForSelector('#screen[data-version="1"]');
        assert.equal(await page.locator('#inspector').isVisible(), shown, `after a reload, ${shown ? 'shown' : 'hidden'}`);
        assert.equal(await page.locator('#inspect').getAttribute('aria-pressed'), String(shown));
      }
    } finally { await close(); }
  });

  test('lists the windows, and a row under the pointer outlines its window at every zoom', async () => {
    const screen = baseScreen(1);
    const p = await openPage(screen);
    try {
      await showInspector(p.page);
      // The top-level windows, topmost first; a window's children once it is opened.
      assert.deepEqual(await p.page.locator('#inspect-tree [data-row]').evaluateAll((rows) => rows.map((r) => Number(r.dataset.row))),
        screen.windows.map((w) => w.hwnd));
      await row(p.page, H.main).locator('.ins-twisty').click();
      const main = screen.windows.find((w) => w.hwnd === H.main);
      for (const c of main.children) assert.equal(await row(p.page, c.hwnd).count(), 1, `row of ${c.hwnd}`);
      assert.match(await row(p.page, H.hidden).getAttribute('class'), /hidden-window/);
      assert.match(await row(p.page, H.okbtn).innerText(), /BUTTON "&OK" 0x00000106/);
      const outline = p.page.locator('#inspect-outline');
      await p.page.locator('#toolbar').hover();
      assert.equal(await outline.isVisible(), false, 'no outline while no row is pointed at');
      const rects = { [H.okbtn]: [4, 204, 64, 224], [H.popup]: [20, 60, 220, 140], [H.clipped]: [60, 266, 200, 286] };
      for (const zoom of ['1', '2', 'fit']) {
        await setZoom(p.page, zoom);
        const z = await zoomOf(p.page);
        const scr = await p.page.locator('#screen').boundingBox();
        for (const [hwnd, rect] of Object.entries(rects)) {
          if (Number(hwnd) === H.clipped) await row(p.page, H.panel).locator('.ins-twisty').click();
          await row(p.page, hwnd).hover();
          assert.equal(await outline.getAttribute('data-window'), hwnd);
          assert.deepEqual(deviceBox(await outline.boundingBox(), scr, z), rect, `outline of ${hwnd} at ${zoom} (${z}x)`);
          if (Number(hwnd) === H.clipped) await row(p.page, H.panel).locator('.ins-twisty').click();
        }
      }
      await p.page.locator('#toolbar').hover();
      assert.equal(await outline.isVisible(), false, 'the outline goes with the pointer when nothing is chosen');
      assert.deepEqual(p.errors.map(String), []);
    } finally { await p.close(); }
  });

  test('pick mode chooses the window under the pen, and the tap does not reach the device', async () => {
    const p = await openPage(baseScreen(1), { zoom: 2 });
    try {
      await showInspector(p.page);
      const scr = await p.page.locator('#screen').boundingBox();
      const at = async (x, y) => p.page.mouse.click(scr.x + (x + 0.5) * 2, scr.y + (y + 0.5) * 2);
      await p.page.locator('#inspect-pick').click();
      assert.equal(await p.page.locator('#inspect-pick').getAttribute('aria-pressed'), 'true');
      await at(150, 210);                                   // inside the check box
      await p.page.locator(`.ins-details[data-window="${H.check}"]`).waitFor();
      assert.deepEqual(p.fake.windowRequests, [H.check], 'the device was asked about the window picked');
      assert.match(await row(p.page, H.check).getAttribute('class'), /chosen/, 'its row is chosen, its parent opened');
      const field = (name) => p.page.locator(`.ins-details [data-field="${name}"]`).innerText();
      assert.equal(await field('class'), 'BUTTON');
      assert.equal(await field('hwnd'), '0x00000108');
      assert.equal(await field('rect'), '136,204 – 236,220 (100 × 16)');
      assert.match(await field('parent'), /^Dialog "メイン" 0x00000100$/);
      // The chosen window keeps its outline; pick mode ends with the pick.
      assert.equal(await p.page.locator('#inspect-outline').getAttribute('data-window'), String(H.check));
      assert.equal(await p.page.locator('#inspect-pick').getAttribute('aria-pressed'), 'false');
      // The next click is the device's again, and is the only tap it got.
      await at(10, 40);
      assert.deepEqual(await p.fake.nextPosts(1), [{ path: '/api/tap', body: { x: 10, y: 40 } }]);
      assert.equal(p.fake.posts.length, 1);
      // A row chosen in the tree is chosen the same way.
      await row(p.page, H.popup).click();
      await p.page.locator(`.ins-details[data-window="${H.popup}"]`).waitFor();
      assert.equal(await field('title'), 'ポップアップ');
      assert.deepEqual(p.errors.map(String), []);
    } finally { await p.close(); }
  });
});
