// Korvo's three dialogs on the page, on each device class, opened through
// the tray icon's menu: the Japanese
// texts, the group boxes, the right-aligned figures, the process list's
// columns and its selection, the OK (Done) button in the caption, and every
// label fitting its control.
// Screenshots of each dialog go into $CE_BUILD_DIR/test-artifacts/.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { api, findWindow as find, pageAt, waitScreen, watchErrors, shootScreen } from './helpers.mjs';
import { BUILD, sharedDevice, sharedPage } from './shared.mjs';

const ABOUT = 'ﾊﾞｰｼﾞｮﾝ情報';
const SYSINFO = 'システム情報';
const PROCESSES = 'ﾌﾟﾛｾｽ情報';

// The profiles' devices and pages are their own: the profiles run side by side.
describe("Korvo's dialogs on the page", { timeout: 170000, concurrency: true }, () => {
  const artifacts = path.join(BUILD || '.', 'test-artifacts');

  for (const profile of ['ppc', 'pspc', 'hpc']) {
    test(`about, system information and the process list on ${profile}`, async () => {
      mkdirSync(artifacts, { recursive: true });
      const device = await sharedDevice(profile);
      const page = await sharedPage(profile);
      const watch = watchErrors(page);
      try {
        const dialog = (s, title) => find(s, (w) => w.title === title && w.class === 'Dialog' && w.visible);
        const visibleText = (text) => page.getByText(text, { exact: true }).first().isVisible();
        // How far the drawn text of a control stands from its left and right edges, in device pixels.
        const gaps = (hwnd) => page.evaluate((h) => {
          const e = document.querySelector(`[data-hwnd="${h}"]`);
          const range = document.createRange();
          range.selectNodeContents(e);
          const z = Number(document.getElementById('screen').dataset.zoom);
          const box = e.getBoundingClientRect(), text = range.getBoundingClientRect();
          return [(text.left - box.left) / z, (box.right - text.right) / z];
        }, hwnd);
        const shoot = (name) => shootScreen(page, path.join(artifacts, `korvo-${name}-${profile}.png`));
        // Every label of a dialog (static texts, buttons, group box titles)
        // fits its control on the page: how far its drawn text (every line of
        // it) reaches past the control's box, in device pixels. The device
        // advances glyphs by whole pixels, the browser by fractions: half a
        // pixel is the same text.
        const labelsFit = async (dlg) => {
          const labels = dlg.children.filter((c) => c.title && (c.class === 'Button' ||
            (c.class === 'Static' && !['icon', 'rect', 'frame', 'bitmap'].includes(c.look.kind))));
          assert.ok(labels.length > 0, `${profile}: ${dlg.title} has labels`);
          for (const c of labels) {
            const past = await page.evaluate((h) => {
              const e = document.querySelector(`[data-hwnd="${h}"]`);
              const box = document.querySelector(`[data-win="${h}"]`).getBoundingClientRect();
              const range = document.createRange();
              range.selectNodeContents(e);
              const text = range.getBoundingClientRect();
              const z = Number(document.getElementById('screen').dataset.zoom);
              return Math.max(text.right - box.right, box.left - text.left, text.bottom - box.bottom) / z;
            }, c.hwnd);
            assert.ok(past <= 0.5, `${profile}: "${c.title}" reaches ${past} pixels past its control`);
          }
        };

        let screen = await waitScreen(device, (s) => s.tray.length >= 1 && find(s, (w) => w.class === 'KorvoWClass'),
          "Korvo's icon");
        await pageAt(page, screen);
        // Each dialog opens as a person opens it: a click on Korvo's icon, then its menu item.
        const items = { 105: 'バージョン情報(&V)', 109: 'システム情報(&S)', 111: 'プロセス情報(&P)' };
        const open = async (command, title) => {
          const korvo = (await api(device, 'GET', '/api/screen')).tray.find((t) => t.tip === 'タルヴィナ');
          assert.ok(korvo, "Korvo's icon is up");
          await page.locator(`[data-role="tray"][data-tray-index="${korvo.index}"]`).click();
          const item = page.locator(`[data-role="menu-item"][data-text="${items[command]}"]`);
          await item.waitFor({ timeout: 15000 });
          await item.click();
          const s = await waitScreen(device, (x) => dialog(x, title), title);
          await pageAt(page, s);
          return s;
        };
        // A dialog's OK is in its caption, or in the navigation bar for a
        // Pocket PC full-screen dialog, which has no caption.
        const close = async (title) => {
          const d = dialog(screen, title);
          const ok = d.caption && d.caption.ok ? `[data-win="${d.hwnd}"] [data-role="caption-ok"]`
            : `[data-role="taskbar-ok"]`;
          await page.locator(ok).click();
          screen = await waitScreen(device, (s) => !dialog(s, title), `${title} closed`);
          // The next click lands where the page draws the tray icon: the page
          // must show the taskbar without the dialog's Done button first.
          await pageAt(page, screen);
        };

        // About: the icon, the name and credit, the version, the notice in its box.
        screen = await open(105, ABOUT);
        const about = dialog(screen, ABOUT);
        assert.equal(await visibleText(ABOUT), true);
        assert.equal(await page.locator(`[data-win="${about.hwnd}"] fieldset.groupbox`).count(), 1);
        const texts = about.children.filter((c) => c.class === 'Static' && c.look.kind !== 'icon');
        assert.equal(texts.length, 3);
        assert.ok(about.children.some((c) => c.class === 'Static' && c.look.kind === 'icon' && c.state && c.state.icon),
          'the icon');
        for (const w of texts) {
          const shown = await page.locator(`[data-hwnd="${w.hwnd}"]`).innerText();
          assert.equal(shown.replace(/\s+/g, ''), w.title.replace(/\s+/g, ''), `${profile}: ${w.title}`);
        }
        assert.ok(about.children.some((c) => /3\.00/.test(c.title)), 'the version line');
        await labelsFit(about);
        await shoot('about');
        await close(ABOUT);

        // System information with known figures, held still.
        await api(device, 'POST', '/api/ticks', { hold: true, set: 7509000 });
        await api(device, 'POST', '/api/memory', { program_total: 16777216, program_free: 5000000 });
        screen = await open(109, SYSINFO);
        screen = await waitScreen(device, (s) => find(s, (w) => w.id === 211 && w.title === '29 %'), 'the figures');
        await pageAt(page, screen);
        const info = dialog(screen, SYSINFO);
        await labelsFit(info);
        for (const text of ['機器名称', 'ﾘｾｯﾄから', '全実行ﾒﾓﾘ', '残り実行ﾒﾓﾘ', '全ﾌｧｲﾙﾒﾓﾘ', '残りﾌｧｲﾙﾒﾓﾘ',
          '2時間 5分 9秒', '16384 ｷﾛﾊﾞｲﾄ', '4882 ｷﾛﾊﾞｲﾄ', '29 %']) {
          assert.equal(await visibleText(text), true, `${profile}: ${text}`);
        }
        assert.equal(await page.locator(`[data-win="${info.hwnd}"] fieldset.groupbox`).count(), 3);
        for (const legend of ['CE情報', '実行ﾒﾓﾘ', 'ﾌｧｲﾙﾒﾓﾘ']) assert.equal(await visibleText(legend), true, legend);
        // The figures stand at the right edge of their fields, the labels at the left.
        for (const id of [219, 212, 126, 211, 217, 125, 216, 1015]) {
          const [left, right] = await gaps(find(screen, (w) => w.id === id).hwnd);
          assert.ok(right >= 0 && right < 3 && left > right, `${profile}: field ${id} is ${left}, ${right} pixels from its edges`);
        }
        const [left, right] = await gaps(find(screen, (w) => w.title === '全実行ﾒﾓﾘ').hwnd);
        assert.ok(left >= 0 && left < 2 && right > left, `${profile}: a label is ${left}, ${right} pixels from its edges`);
        // Its OK: in the navigation bar, beside its title, on a Pocket PC (a
        // full-screen dialog has no caption); in its caption elsewhere.
        if (profile === 'ppc') {
          assert.equal(await page.locator('[data-role="taskbar-ok"]').isVisible(), true);
          assert.equal(await page.locator(`[data-role="taskbar-title"][data-hwnd="${info.hwnd}"]`).innerText(), SYSINFO);
          assert.equal(await page.locator(`[data-win="${info.hwnd}"] .caption`).count(), 0);
        } else {
          assert.equal(await page.locator(`[data-win="${info.hwnd}"] [data-role="caption-ok"]`).isVisible(), true);
        }
        await shoot('sysinfo');
        await close(SYSINFO);
        await api(device, 'POST', '/api/ticks', { hold: false });

        // The process list: its columns, a row selected by a click on its count.
        screen = await open(111, PROCESSES);
        const list = () => find(screen, (w) => w.id === 123 && w.visible);
        screen = await waitScreen(device, (s) => { screen = s; return list() && list().state.items.length >= 4; }, 'the rows');
        await pageAt(page, screen);
        assert.equal(await visibleText('ﾌﾟﾛｾｽ名'), true);
        assert.equal(await visibleText('ｽﾚｯﾄﾞ数'), true);
        assert.equal(await visibleText('強制終了'), true);
        assert.equal(await visibleText('NK.EXE'), true);
        await labelsFit(dialog(screen, PROCESSES));
        const lv = list();
        const korvoRow = lv.state.items.findIndex((i) => i.texts[0] === 'Korvo.exe');
        assert.ok(korvoRow > 0);
        const cells = page.locator(`.lv-cell[data-hwnd="${lv.hwnd}"][data-item="${korvoRow}"]`);
        assert.equal(await cells.count(), 2);
        assert.equal(await cells.nth(0).innerText(), 'Korvo.exe');
        assert.equal(await cells.nth(1).evaluate((e) => getComputedStyle(e).textAlign), 'right');
        assert.equal(await cells.nth(0).evaluate((e) => getComputedStyle(e).textAlign), 'start');
        await cells.nth(1).click();
        screen = await waitScreen(device, (s) => { screen = s; return list().state.items[korvoRow].selected; }, 'the selected row');
        await pageAt(page, screen);
        assert.equal(await page.locator(`.lv-row.selected .lv-cell[data-hwnd="${lv.hwnd}"]`).count(), 2);
        assert.equal(await page.locator(`.lv-row.selected .lv-cell[data-hwnd="${lv.hwnd}"]`).first().innerText(), 'Korvo.exe');
        await shoot('processes');
        await close(PROCESSES);
        assert.deepEqual(watch.errors, []);
      } finally {
        watch.stop();
        await api(device, 'POST', '/api/ticks', { hold: false }).catch(() => {});
      }
    });
  }
});
