// Korvo's tray menu and the file chooser behind its "新しいﾌﾟﾛｾｽ" on the page,
// on the Palm-size PC and the Handheld PC (the Pocket PC is in
// screen.mjs): a click on the icon opens the menu, its item opens the
// chooser (the library's on pspc, the system's open-file dialog on hpc),
// with screenshots into $CE_BUILD_DIR/test-artifacts/.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { api, findWindow as find, pageAt, waitScreen, watchErrors, shootScreen } from './helpers.mjs';
import { BUILD, sharedDevice, sharedPage } from './shared.mjs';

// The profiles' devices and pages are their own: the profiles run side by side.
describe("Korvo's tray menu and the file chooser on the page", { timeout: 170000, concurrency: true }, () => {
  const artifacts = path.join(BUILD || '.', 'test-artifacts');

  for (const profile of ['pspc', 'hpc']) {
    test(`the menu and the chooser on ${profile}`, async () => {
      mkdirSync(artifacts, { recursive: true });
      const device = await sharedDevice(profile);
      const page = await sharedPage(profile);
      const watch = watchErrors(page);
      try {
        const shot = (name) => shootScreen(page, path.join(artifacts, `${name}-${profile}.png`));
        const menuItem = (text) => page.locator(`[data-role="menu-item"][data-text="${text}"]`);

        let screen = await waitScreen(device, (s) => s.tray.some((t) => t.tip === 'タルヴィナ') &&
          find(s, (w) => w.process === 'hello.exe' && w.visible), "Korvo's icon and the boot programs");
        await pageAt(page, screen);
        const korvo = screen.tray.find((t) => t.tip === 'タルヴィナ');
        await page.locator(`[data-role="tray"][data-tray-index="${korvo.index}"]`).click();
        await menuItem('終了(&E)').waitFor({ timeout: 15000 });
        // The windows, grayed items absent, separators drawn; on the screen.
        screen = await waitScreen(device, (s) => find(s, (w) => w.class === '#32768' && w.visible), 'the menu');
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
          screen = await waitScreen(device, (s) => find(s, (w) => w.title === 'ﾌｧｲﾙ選択' && w.visible), 'the open-file dialog');
          await pageAt(page, screen);
          assert.equal(await page.getByText('全てのﾌｧｲﾙ', { exact: true }).isVisible(), true);
        } else {
          screen = await waitScreen(device, (s) => find(s, (w) => w.title === 'ファイル選択' && w.visible), 'the file chooser');
          await pageAt(page, screen);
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
        await waitScreen(device, (s) => !find(s, (w) => /^(ﾌｧｲﾙ選択|ファイル選択)$/.test(w.title) && w.visible), 'the chooser closed');
        assert.deepEqual(watch.errors, []);
      } finally {
        watch.stop();
      }
    });
  }
});
