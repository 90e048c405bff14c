// The Handheld PC's taskbar on the page: a button per application window,
// whose click brings that window forward, and the スタート button's menu.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { waitScreen as waitFor, shootScreen } from './helpers.mjs';
import { BUILD, sharedDevice, sharedPage } from './shared.mjs';

describe('the Handheld PC taskbar on the page', { timeout: 120000 }, () => {
  let device, page;

  before(async () => {
    device = await sharedDevice('hpc');
    page = await sharedPage('hpc');
  });

  const waitScreen = (pred, what, ms) => waitFor(device, pred, what, ms);

  test('task buttons bring their window forward; スタート opens the programs', async () => {
    // The boot programs' windows: hello, notes, the drawing pad and the picker.
    let screen = await waitScreen((s) => s.taskbar.buttons.length === 4, 'four task buttons');
    for (const b of screen.taskbar.buttons) {
      const shown = page.locator(`[data-role="task-button"][data-window="${b.hwnd}"]`);
      await shown.waitFor({ timeout: 15000 });
      assert.equal(await shown.innerText(), b.title);
    }
    const back = screen.taskbar.buttons.find((b) => !b.active);
    await page.locator(`[data-role="task-button"][data-window="${back.hwnd}"]`).click();
    screen = await waitScreen((s) => s.foreground === back.hwnd, 'the window in front');
    await page.locator(`[data-role="task-button"][data-window="${back.hwnd}"].active`).waitFor({ timeout: 15000 });

    await page.locator('[data-role="start"]').click();
    const item = page.locator('[data-role="menu-item"][data-text="hello"]');
    await item.waitFor({ timeout: 15000 });
    const dir = path.join(BUILD, 'test-artifacts');
    mkdirSync(dir, { recursive: true });
    await shootScreen(page, path.join(dir, 'startmenu-hpc.png'));
    await item.click();
    await waitScreen((s) => s.taskbar.buttons.length === 5, 'a fifth window and its button');
  });
});
