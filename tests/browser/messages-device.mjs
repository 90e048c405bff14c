// The Messages panel on a real device: notes.exe's main window chosen in
// the inspector, its log started with its child windows, a click on its
// Count button on the screen shows the button's pen-down and pen-up
// (posted) and the WM_COMMAND it sends (with its result), as the device
// named them; and every way out of the log (Stop, another window chosen,
// the panel closed, the page left) ends the spy on the device. It starts
// a notes.exe of its own, in front (and leaves it). A picture of the log
// goes into $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { findWindow, request, waitScreen } from './helpers.mjs';
import { BUILD, notesPage, sharedDevice } from './shared.mjs';

describe('the message log on a real device', { timeout: 90000 }, () => {
  let device, context, page, openPage, notes, button, label;

  before(async () => {
    device = await sharedDevice('ppc');
    let pid, screen;
    ({ pid, screen, context, page, load: openPage } = await notesPage(device));
    notes = screen.windows.find((w) => w.pid === pid && w.class === 'NotesSample');
    button = notes.children.find((c) => c.class === 'Button');
    label = notes.children.find((c) => c.class === 'Static');
    await page.locator('#inspect').click();
    await page.locator('#messages-toggle').click();
  });
  after(async () => { await context?.close(); });

  // Chooses notes.exe's window in the inspector's tree and starts its log:
  // the spy's id, from the device's answer.
  async function startLog({ children = false } = {}) {
    await page.locator(`#inspect-tree [data-row="${notes.hwnd}"]`).click();
    await page.locator('#spy-children').setChecked(children);
    const started = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/spy' && r.request().method() === 'POST');
    await page.locator('#spy-start').click();
    const { id } = await (await started).json();
    await page.locator(`#messages[data-state="following"][data-spy="${id}"]`).waitFor({ timeout: 10000 });
    return id;
  }

  // Whether the device still has the spy: GET /api/spy answers a stopped one "no spy".
  const spyKept = async (id) => {
    const r = await request(device, 'GET', `/api/spy?id=${id}`, { headers: { 'X-CE-Token': device.token } });
    if (r.status === 200) return true;
    assert.match(await r.text(), /no spy/);
    return false;
  };
  // The stop the page sends may come a moment after the action (the page
  // left sends it as it goes): the device is asked again for 5 s at most.
  async function stopped(id, what) {
    for (const end = Date.now() + 5000; await spyKept(id);) {
      assert.ok(Date.now() < end, `${what}: spy ${id} still kept on the device`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  test('a click on Count shows its pen-down, pen-up and WM_COMMAND, in order, as they came', async () => {
    const id = await startLog({ children: true });
    await page.locator(`[data-win="${button.hwnd}"]`).click();
    // The label's WM_SETTEXT comes from inside the WM_COMMAND: once it shows, the command's row has its result.
    await page.locator('#spy-rows td.spy-name', { hasText: /^WM_SETTEXT$/ }).first().waitFor({ timeout: 15000 });
    const rows = await page.locator('#spy-rows tr').evaluateAll((trs) => trs.map((tr) =>
      Object.fromEntries([...tr.children].map((td) => [td.className.split(' ')[0].replace('spy-', ''), td.textContent]))));
    const wanted = ['WM_LBUTTONDOWN', 'WM_LBUTTONUP', 'WM_COMMAND'];
    const seen = rows.filter((r) => wanted.includes(r.name));
    assert.deepEqual(seen.map((r) => [r.name, r.window, r.via]), [
      ['WM_LBUTTONDOWN', 'Button', 'posted'], ['WM_LBUTTONUP', 'Button', 'posted'], ['WM_COMMAND', 'NotesSample', 'sent']],
    JSON.stringify(rows, null, 1));
    const command = seen[2];
    assert.equal(command.result, '0', 'the WM_COMMAND returned 0');
    // Its parameters as the numbers they are: BN_CLICKED from control 101, the button's handle.
    assert.deepEqual([command.wparam, command.lparam], ['0x65', `0x${button.hwnd.toString(16)}`]);
    assert.equal(seen[0].result, '', 'a posted message has no result');
    assert.ok(Number(seen[0].seq) < Number(seen[1].seq) && Number(seen[1].seq) < Number(seen[2].seq));
    const setText = rows.find((r) => r.name === 'WM_SETTEXT');
    assert.deepEqual([setText.window, setText.result], ['Static', '1']);
    // What the parameters say, decoded: the label's text, the command's id, code and control.
    assert.equal(setText.detail, '"Taps: 1"');
    assert.equal(command.detail, `id=101 BN_CLICKED from Button 0x${button.hwnd.toString(16).padStart(8, '0')}`);
    // The filter shows one family, or what a name or detail holds; Copy gives the lines shown as text.
    const shownNames = () => page.locator('#spy-rows tr:not([hidden]) td.spy-name').allInnerTexts();
    await page.locator('#spy-filter').fill('mouse');
    assert.deepEqual([...new Set(await shownNames())].sort(), ['WM_LBUTTONDOWN', 'WM_LBUTTONUP']);
    await page.locator('#spy-filter').fill('bn_clicked');
    assert.deepEqual(await shownNames(), ['WM_COMMAND']);
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.locator('#spy-copy').click();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied.split('\n').length, 1, copied);
    assert.deepEqual(copied.split('\t').slice(1, 4), ['NotesSample', 'WM_COMMAND', command.detail]);
    await page.locator('#spy-filter').fill('');
    // The click reached the program, once.
    await waitScreen(device, (s) => findWindow(s, (w) => w.hwnd === label.hwnd)?.title === 'Taps: 1', 'Taps: 1');
    assert.deepEqual(await page.locator('#spy-status [data-note]').allInnerTexts(), [], 'nothing lost');
    const dir = path.join(BUILD, 'test-artifacts');
    mkdirSync(dir, { recursive: true });
    await page.screenshot({ path: path.join(dir, 'messages-ppc.png') });
    await page.locator('#spy-start').click();
    await stopped(id, 'Stop');
    assert.equal(await page.locator('#messages').getAttribute('data-state'), 'stopped');
  });

  test('the spy ends on the device with another window chosen, the panel closed, the page left', async () => {
    // [what the person does, and then what brings the panel back]
    const ways = [
      ['another window chosen', () => page.locator(`#inspect-tree [data-row]:not([data-row="${notes.hwnd}"])`).first().click()],
      ['the panel closed', () => page.locator('#messages-toggle').click(), () => page.locator('#messages-toggle').click()],
      ['the page left', () => page.goto('about:blank'), openPage],
    ];
    for (const [what, act, back] of ways) {
      const id = await startLog();
      assert.equal(await spyKept(id), true);
      await act();
      await stopped(id, what);
      if (back) await back();
    }
    // The page came back with its panels (remembered) and no spy running.
    assert.equal(await page.locator('#messages').isVisible(), true);
    assert.equal(await page.locator('#messages').getAttribute('data-state'), 'stopped');
  });
});
