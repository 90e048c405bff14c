// The picker sample on the page, on each device class: a right click on its
// tray icon opens its menu, the menu opens the folder chooser, keys choose a
// folder, and the picker's window shows it. Screenshots of the menu and the
// chooser go into $CE_BUILD_DIR/test-artifacts/.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { findWindow as find, pageAt, waitScreen, watchErrors, shootScreen } from './helpers.mjs';
import { BUILD, sharedDevice, sharedPage } from './shared.mjs';

const TIP = 'ピッカー';
const MENU = ['フォルダを選ぶ...', 'ファイルを選ぶ...', 'アイコンを変える', 'ピッカーについて...', '終了'];

// The profiles' devices and pages are their own: the profiles run side by side.
describe('the picker sample on the page', { timeout: 170000, concurrency: true }, () => {
  const artifacts = path.join(BUILD || '.', 'test-artifacts');

  for (const profile of ['ppc', 'pspc', 'hpc']) {
    test(`its menu and the folder chooser on ${profile}`, async () => {
      mkdirSync(artifacts, { recursive: true });
      const device = await sharedDevice(profile);
      const page = await sharedPage(profile);
      const watch = watchErrors(page);
      try {
        const menuOf = (s) => find(s, (w) => w.class === '#32768' && w.visible && w.state && w.state.items.length > 0);
        const chooserOf = (s) => find(s, (w) => w.title === 'フォルダ選択' && w.visible);
        const treeOf = (s) => find(s, (w) => w.id === 1021 && w.visible);

        // The boot programs, the picker last: its icon beside Korvo's.
        let screen = await waitScreen(device, (s) => s.tray.some((t) => t.tip === TIP) && s.tray.length === 2 &&
          find(s, (w) => w.class === 'PickerWClass' && w.visible), 'the picker and its icon');
        await pageAt(page, screen);
        const entry = screen.tray.find((t) => t.tip === TIP);
        const icon = page.locator(`[data-role="tray"][data-tray-index="${entry.index}"]`);
        assert.equal(await icon.getAttribute('title'), TIP);

        // A right click on the icon opens the picker's menu beside the taskbar.
        await icon.click({ button: 'right' });
        screen = await waitScreen(device, (s) => menuOf(s), 'the menu');
        await pageAt(page, screen);
        const menu = menuOf(screen);
        assert.deepEqual(menu.state.items.filter((i) => !i.separator).map((i) => i.text), MENU);
        const bounds = [0, 0, screen.width, screen.height];
        assert.ok(menu.rect[0] >= bounds[0] && menu.rect[2] <= bounds[2] && menu.rect[1] >= bounds[1] &&
          menu.rect[3] <= bounds[3], `${profile}: the menu ${menu.rect} lies on the screen`);
        for (const text of MENU) {
          assert.equal(await page.locator(`[data-hwnd="${menu.hwnd}"]`).getByText(text, { exact: true }).isVisible(), true, text);
        }
        await shootScreen(page, path.join(artifacts, `picker-menu-${profile}.png`));

        // Its first item opens the folder chooser: the root item alone, collapsed.
        await page.locator(`[data-hwnd="${menu.hwnd}"]`).getByText(MENU[0], { exact: true }).click();
        screen = await waitScreen(device, (s) => chooserOf(s) && treeOf(s), 'the folder chooser');
        await pageAt(page, screen);
        const chooser = chooserOf(screen);
        assert.ok(chooser.rect[0] >= 0 && chooser.rect[2] <= screen.width, `${profile}: the chooser fits the screen`);
        assert.deepEqual(treeOf(screen).state.items.map((i) => i.text), ['ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC']);
        assert.equal(await page.getByText('選択したいフォルダをクリックして[OK]を押して下さい。').isVisible(), true);
        assert.equal(await page.getByText('ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC', { exact: true }).isVisible(), true);
        await shootScreen(page, path.join(artifacts, `folder-chooser-${profile}.png`));

        // Keys typed on the page: select the root, open it, go down to "My Documents", OK.
        await page.locator('#screen').focus();
        for (const key of ['ArrowDown', 'ArrowRight']) await page.keyboard.press(key);
        screen = await waitScreen(device, (s) => treeOf(s) && treeOf(s).state.items.length > 1, 'the open root');
        const rows = treeOf(screen).state.items.map((i) => i.text);
        const target = rows.indexOf('My Documents');
        assert.ok(target > 0, rows.join(', '));
        for (let i = 0; i < target; ++i) await page.keyboard.press('ArrowDown');
        screen = await waitScreen(device, (s) => treeOf(s) && treeOf(s).state.items[target].selected, 'My Documents selected');
        await pageAt(page, screen);
        await shootScreen(page, path.join(artifacts, `folder-chooser-open-${profile}.png`));
        await page.keyboard.press('Enter');
        screen = await waitScreen(device, (s) => !chooserOf(s) && find(s, (w) => w.title === '\\My Documents' && w.visible),
          'the chosen folder in the picker');
        await pageAt(page, screen);
        assert.equal(await page.getByText('\\My Documents', { exact: true }).isVisible(), true);
        await shootScreen(page, path.join(artifacts, `picker-chosen-${profile}.png`));
        assert.deepEqual(watch.errors, []);
      } finally {
        watch.stop();
      }
    });
  }
});
