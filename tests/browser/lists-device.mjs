// The list box and the combo box on the page, on a device of its own: the
// probe's dialog of them (a list box, a drop-down list) is drawn with its
// rows, a click on a row selects it, a click on the drop-down list opens
// its list over the dialog's edge, and a click on one of the list's rows
// chooses it and closes the list. A picture of the open list goes into
// $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { api, findWindow, pageAt, shootScreen, startDevice, waitScreen, watchErrors } from './helpers.mjs';
import { BUILD, sharedBrowser } from './shared.mjs';

const WM_PROBE_SCRIPT = 0x8000 + 50;  // WM_APP + 50, tests/support/probe_messages.h

describe('list and combo boxes on the page', { timeout: 90000 }, () => {
  let device, context, page, root;

  before(async () => {
    device = await startDevice(BUILD, 'ppc', 30000, ['--no-startup']);
    root = path.join(device.state, 'root');
    mkdirSync(path.join(root, 'Test'), { recursive: true });
    copyFileSync(path.join(BUILD, 'testimage', 'Test', 'probe.exe'), path.join(root, 'Test', 'probe.exe'));
    context = await (await sharedBrowser()).newContext({ viewport: { width: 1100, height: 1000 } });
    page = await context.newPage();
  });
  after(async () => {
    await context?.close();
    await device?.stop();
  });

  // Starts the probe and its choices dialog; the screen once it shows.
  async function openChoices() {
    await api(device, 'POST', '/api/launch', { path: '\\Test\\probe.exe', args: 'lists' });
    const log = path.join(root, 'probe-lists.log');
    let hwnd = null;
    for (const end = Date.now() + 15000; !hwnd; await new Promise((r) => setTimeout(r, 50))) {
      assert.ok(Date.now() < end, 'the probe logs its window');
      const m = existsSync(log) && /^HWND 0x([0-9a-f]+)$/m.exec(readFileSync(log, 'utf8'));
      if (m) hwnd = parseInt(m[1], 16);
    }
    writeFileSync(path.join(root, 'probe-lists.cmd.1'), 'choices\n');
    await api(device, 'POST', '/api/post', { hwnd, msg: WM_PROBE_SCRIPT, wparam: 1 });
    return waitScreen(device, (s) => findWindow(s, (w) => w.title === '選択' && w.visible && w.children.length === 3),
      'the choices dialog');
  }

  test('a list box and an open combo box show and take clicks', async () => {
    const watch = watchErrors(page);
    let screen = await openChoices();
    await page.goto(device.url);
    await pageAt(page, screen);
    const byId = (s, id) => findWindow(s, (w) => w.id === id && w.visible);
    const dropped = (s) => findWindow(s, (w) => w.class === 'ComboLBox' && w.visible);
    const list = byId(screen, 1030), fruits = byId(screen, 1031);
    const dialog = findWindow(screen, (w) => w.title === '選択' && w.visible);

    // The list box's rows in view, the first at the top; a click selects one.
    const row = (hwnd, text) => page.locator(`[data-win="${hwnd}"] [data-role="lb-item"][data-text="${text}"]`);
    assert.ok(await row(list.hwnd, 'row 0').isVisible(), 'row 0 is drawn');
    assert.equal(await row(list.hwnd, 'row 19').count(), 0, 'row 19 is out of view');
    await row(list.hwnd, 'row 2').click();
    screen = await waitScreen(device, (s) => byId(s, 1030)?.state.items[2].selected, 'row 2 selected');
    await pageAt(page, screen);
    assert.match(await row(list.hwnd, 'row 2').getAttribute('class'), /\bselected\b/);

    // The drop-down list shows its selection; a click opens its list below it, past the dialog.
    const field = page.locator(`[data-win="${fruits.hwnd}"] [data-role="combo"]`);
    assert.equal(await field.textContent(), 'banana');
    await field.click();
    screen = await waitScreen(device, (s) => dropped(s), 'the list down');
    await pageAt(page, screen);
    const open = dropped(screen);
    const grape = row(open.hwnd, 'grape');
    await grape.waitFor({ timeout: 10000 });
    const zoom = Number(await page.locator('#screen').getAttribute('data-zoom'));
    const screenBox = await page.locator('#screen').boundingBox();
    const listBox = await page.locator(`[data-win="${open.hwnd}"]`).boundingBox();
    const bottom = (listBox.y + listBox.height - screenBox.y) / zoom;
    assert.ok(bottom > dialog.rect[3], `the list (to ${bottom}) reaches past the dialog (to ${dialog.rect[3]})`);
    assert.match(await row(open.hwnd, 'banana').getAttribute('class'), /\bselected\b/);
    mkdirSync(path.join(BUILD, 'test-artifacts'), { recursive: true });
    await shootScreen(page, path.join(BUILD, 'test-artifacts', 'combo-open-ppc.png'));

    // A click on a row of the open list chooses it and closes the list.
    await grape.click();
    screen = await waitScreen(device, (s) => !dropped(s) && byId(s, 1031)?.title === 'grape', 'grape chosen');
    await pageAt(page, screen);
    assert.equal(await field.textContent(), 'grape');
    assert.ok(byId(screen, 1030).state.items[2].selected, 'the list box kept its selection');
    assert.deepEqual(watch.stop(), []);
  });
});
