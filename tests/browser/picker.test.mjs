// The picker sample on the page, on each device class: a right click on its
// tray icon opens its menu, the menu opens the folder chooser, keys choose a
// folder, and the picker's window shows it. Screenshots of the menu and the
// chooser go into $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { api, launchBrowser, startDevice, walkWindows } from './helpers.mjs';

const BUILD = process.env.CE_BUILD_DIR;
const TIP = 'ピッカー';
const MENU = ['フォルダを選ぶ...', 'ファイルを選ぶ...', 'アイコンを変える', 'ピッカーについて...', '終了'];

describe('the picker sample on the page', { timeout: 170000 }, () => {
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

  for (const profile of ['ppc', 'pspc', 'hpc']) {
    test(`its menu and the folder chooser on ${profile}`, async () => {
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
        const menuOf = (s) => find(s, (w) => w.class === '#32768' && w.visible && w.state && w.state.items.length > 0);
        const chooserOf = (s) => find(s, (w) => w.title === 'フォルダ選択' && w.visible);
        const treeOf = (s) => find(s, (w) => w.id === 1021 && w.visible);

        // The boot programs, the picker last: its icon beside Korvo's.
        let screen = await waitScreen((s) => s.tray.some((t) => t.tip === TIP) && s.tray.length === 2 &&
          find(s, (w) => w.class === 'PickerWClass' && w.visible), 'the picker and its icon');
        await page.goto(device.url);
        await pageAt(screen);
        const entry = screen.tray.find((t) => t.tip === TIP);
        const icon = page.locator(`[data-role="tray"][data-tray-index="${entry.index}"]`);
        assert.equal(await icon.getAttribute('title'), TIP);

        // A right click on the icon opens the picker's menu beside the taskbar.
        await icon.click({ button: 'right' });
        screen = await waitScreen((s) => menuOf(s), 'the menu');
        await pageAt(screen);
        const menu = menuOf(screen);
        assert.deepEqual(menu.state.items.filter((i) => !i.separator).map((i) => i.text), MENU);
        const bounds = [0, 0, screen.width, screen.height];
        assert.ok(menu.rect[0] >= bounds[0] && menu.rect[2] <= bounds[2] && menu.rect[1] >= bounds[1] &&
          menu.rect[3] <= bounds[3], `${profile}: the menu ${menu.rect} lies on the screen`);
        for (const text of MENU) {
          assert.equal(await page.locator(`[data-hwnd="${menu.hwnd}"]`).getByText(text, { exact: true }).isVisible(), true, text);
        }
        await page.locator('#screen').screenshot({ path: path.join(artifacts, `picker-menu-${profile}.png`) });

        // Its first item opens the folder chooser: the root item alone, collapsed.
        await page.locator(`[data-hwnd="${menu.hwnd}"]`).getByText(MENU[0], { exact: true }).click();
        screen = await waitScreen((s) => chooserOf(s) && treeOf(s), 'the folder chooser');
        await pageAt(screen);
        const chooser = chooserOf(screen);
        assert.ok(chooser.rect[0] >= 0 && chooser.rect[2] <= screen.width, `${profile}: the chooser fits the screen`);
        assert.deepEqual(treeOf(screen).state.items.map((i) => i.text), ['ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC']);
        assert.equal(await page.getByText('選択したいフォルダをクリックして[OK]を押して下さい。').isVisible(), true);
        assert.equal(await page.getByText('ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC', { exact: true }).isVisible(), true);
        await page.locator('#screen').screenshot({ path: path.join(artifacts, `folder-chooser-${profile}.png`) });

        // Keys typed on the page: select the root, open it, go down to "My Documents", OK.
        await page.locator('#screen').focus();
        for (const key of ['ArrowDown', 'ArrowRight']) await page.keyboard.press(key);
        screen = await waitScreen((s) => treeOf(s) && treeOf(s).state.items.length > 1, 'the open root');
        const rows = treeOf(screen).state.items.map((i) => i.text);
        const target = rows.indexOf('My Documents');
        assert.ok(target > 0, rows.join(', '));
        for (let i = 0; i < target; ++i) await page.keyboard.press('ArrowDown');
        screen = await waitScreen((s) => treeOf(s) && treeOf(s).state.items[target].selected, 'My Documents selected');
        await pageAt(screen);
        await page.locator('#screen').screenshot({ path: path.join(artifacts, `folder-chooser-open-${profile}.png`) });
        await page.keyboard.press('Enter');
        screen = await waitScreen((s) => !chooserOf(s) && find(s, (w) => w.title === '\\My Documents' && w.visible),
          'the chosen folder in the picker');
        await pageAt(screen);
        assert.equal(await page.getByText('\\My Documents', { exact: true }).isVisible(), true);
        await page.locator('#screen').screenshot({ path: path.join(artifacts, `picker-chosen-${profile}.png`) });
        assert.deepEqual(pageErrors, []);
      } finally {
        await page.context().close().catch(() => {});
        await device.stop();
      }
    });
  }
});
