// The Debug panel on a real device: the probe's OutputDebugStringW lines
// show in it, newest last, and when the probe then faults, a notice above
// the screen names it with its exception code, and closes when dismissed.
// A device of its own (the probe crashes on it); a picture of the panel
// and the notice goes into $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { api, startDevice, waitScreen, findWindow } from './helpers.mjs';
import { BUILD, sharedBrowser } from './shared.mjs';

const WM_PROBE_SCRIPT = 0x8000 + 50;  // WM_APP + 50, tests/support/probe_messages.h

describe('the Debug panel and the crash notice on a real device', { timeout: 90000 }, () => {
  let device, context, page;

  before(async () => {
    device = await startDevice(BUILD, 'ppc', 30000, ['--no-startup']);
    context = await (await sharedBrowser()).newContext({ viewport: { width: 1100, height: 800 } });
    page = await context.newPage();
    await page.goto(device.url);
    await page.waitForSelector('#screen[data-version]');
    await page.locator('#debug-toggle').click();
  });
  after(async () => {
    await context?.close();
    await device?.stop();
  });

  // The probe started as `name`, its window found; script(lines) runs lines in it.
  async function probe(name) {
    const root = path.join(device.state, 'root');
    mkdirSync(path.join(root, 'Test'), { recursive: true });
    copyFileSync(path.join(BUILD, 'testimage/Test/probe.exe'), path.join(root, 'Test/probe.exe'));
    const { pid } = await api(device, 'POST', '/api/launch', { path: '\\Test\\probe.exe', args: name });
    const screen = await waitScreen(device, (s) => findWindow(s, (w) => w.pid === pid && w.title === name), name);
    const hwnd = findWindow(screen, (w) => w.pid === pid && w.title === name).hwnd;
    let n = 0;
    const script = async (lines) => {
      n += 1;
      writeFileSync(path.join(root, `probe-${name}.cmd.${n}`), lines.map((l) => `${l}\n`).join(''));
      await api(device, 'POST', '/api/post', { hwnd, msg: WM_PROBE_SCRIPT, wparam: n });
    };
    return { pid, script };
  }

  test('debug lines show in the panel, and a fault as a notice until dismissed', async () => {
    const talker = await probe('talker');
    await talker.script(['debug|first line', 'debug|héllo ワールド']);
    const rows = page.locator(`#debug-rows tr[data-pid="${talker.pid}"]`);
    await rows.nth(1).waitFor({ timeout: 10000 });
    assert.deepEqual(await rows.locator('td.debug-text').allTextContents(), ['first line', 'héllo ワールド']);
    assert.equal(await rows.first().locator('td.debug-process').textContent(), `probe.exe (${talker.pid})`);
    assert.equal(await page.locator('#notices .notice').count(), 0);

    await talker.script(['crash|segv']);
    const notice = page.locator(`#notices .notice[data-pid="${talker.pid}"]`);
    await notice.waitFor({ timeout: 10000 });
    assert.match(await notice.textContent(), /probe\.exe \(process \d+\) crashed: 0xC0000005 \(access violation\)/);
    const crashRow = page.locator(`#debug-rows tr.debug-crash[data-pid="${talker.pid}"]`);
    assert.match(await crashRow.locator('td.debug-text').textContent(), /^exception 0xC0000005 \(access violation\)/);
    const dir = path.join(BUILD, 'test-artifacts');
    mkdirSync(dir, { recursive: true });
    await page.screenshot({ path: path.join(dir, 'debug-crash-ppc.png') });
    await notice.locator('button').click();
    assert.equal(await page.locator('#notices .notice').count(), 0);
  });
});
