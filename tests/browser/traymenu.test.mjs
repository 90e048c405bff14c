// Korvo's tray menu and the file chooser behind its "新しいﾌﾟﾛｾｽ" on the page,
// on the Palm-size PC and the Handheld PC (the Pocket PC is in
// screen.test.mjs): a click on the icon opens the menu, its item opens the
// chooser (the library's on pspc, the system's open-file dialog on hpc),
// with screenshots into $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { api, launchBrowser, startDevice, walkWindows } from './helpers.mjs';

const BUILD = process.env.CE_BUILD_DIR;

describe("Korvo's tray menu and the file chooser on the page", { timeout: 170000 }, () => {
  let browser;
  const artifacts = path.join(BUILD || '.', 'test-artifacts');

  before(async () => {
    assert.ok(BUILD, 'CE_BUILD_DIR must name the build folder');
    mkdirSync(artifacts, { recursive: true });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close().catch(() => {});
  });

  for (const profile of ['pspc', 'hpc']) {
    test(`the menu and the chooser on ${profile}`, async () => {
      const device = await startDevice(BUILD, profile);
      const page = await (await browser.newContext({ viewport: { width: 900, height: 700 } })).newPage();
      const pageErrors = [];
      page.on('pageerror', (e) => pageErrors.push(String(e)));
      try {
        const waitScreen = async (pred, what, ms = 20000) => {
          const end = Date.now() + ms;
          let screen = await api(device, 'GET', '/api/screen');
          while (!pred(screen)) {
            if (Date.now() > end) throw new Error(`${profile}: timed out waiting for ${what}`);
            screen = await api(device, 'GET', `/api/screen?since=${screen.version}`);
          }
          return screen;
        };
        const pageAt = (screen) => page.waitForFunction(
          (v) => Number(document.getElementById('screen').dataset.version) >= v, screen.version, { timeout: 15000 });
        const find = (screen, pred) => {
          for (const { w } of walkWindows(screen.windows)) if (pred(w)) return w;
          return null;
        };
        const shot = (name) => page.locator('#screen').screenshot({ path: path.join(artifacts, `${name}-${profile}.png`) });
        const menuItem = (text) => page.locator(`[data-role="menu-item"][data-text="${text}"]`);

        let screen = await waitScreen((s) => s.tray.some((t) => t.tip === 'タルヴィナ') &&
          find(s, (w) => w.process === 'hello.exe' && w.visible), "Korvo's icon and the boot programs");
        await page.goto(device.url);
        await pageAt(screen);
        const korvo = screen.tray.find((t) => t.tip === 'タルヴィナ');
        await page.locator(`[data-role="tray"][data-tray-index="${korvo.index}"]`).click();
        await menuItem('終了(&E)').waitFor({ timeout: 15000 });
        // The windows, grayed items absent, separators drawn; on the screen.
        screen = await waitScreen((s) => find(s, (w) => w.class === '#32768' && w.visible), 'the menu');
        const menu = find(screen, (w) => w.class === '#32768' && w.visible);
        assert.ok(menu.rect[0] >= 0 && menu.rect[2] <= screen.width && menu.rect[1] >= 0 && menu.rect[3] <= screen.height,
          `${profile}: the menu ${menu.rect} lies on the screen`);
        assert.equal(await menuItem('新しいﾌﾟﾛｾｽ(&N)').isVisible(), true);
        assert.equal(await menuItem('全て閉じる(&A)').count(), profile === 'hpc' ? 0 : 1);
        assert.ok(await page.locator('.menu-sep').count() >= 3);
        await shot('traymenu');

        await menuItem('新しいﾌﾟﾛｾｽ(&N)').click();
        if (profile === 'hpc') {
          // The system's open-file dialog, naming its one filter.
          screen = await waitScreen((s) => find(s, (w) => w.title === 'ﾌｧｲﾙ選択' && w.visible), 'the open-file dialog');
          await pageAt(screen);
          assert.equal(await page.getByText('全てのﾌｧｲﾙ', { exact: true }).isVisible(), true);
        } else {
          screen = await waitScreen((s) => find(s, (w) => w.title === 'ファイル選択' && w.visible), 'the file chooser');
          await pageAt(screen);
          // The path label shows both its characters on one line.
          const label = page.getByText('パス', { exact: true });
          assert.equal(await label.isVisible(), true);
          const lines = await label.evaluate((e) => {
            const r = document.createRange();
            r.selectNodeContents(e);
            return new Set([...r.getClientRects()].map((b) => Math.round(b.top))).size;
          });
          assert.equal(lines, 1, 'パス on one line');
        }
        // The tree's lines and buttons.
        assert.ok(await page.locator('.tv-lines').count() > 1);
        assert.ok(await page.locator('.tv-box').count() >= 1);
        await shot('filechooser');
        await api(device, 'POST', '/api/key', { key: 'Escape' });
        await waitScreen((s) => !find(s, (w) => /^(ﾌｧｲﾙ選択|ファイル選択)$/.test(w.title) && w.visible), 'the chooser closed');
        assert.deepEqual(pageErrors, []);
      } finally {
        await page.context().close().catch(() => {});
        await device.stop();
      }
    });
  }
});
