// The Files and Registry panels on a real device: a binary file dropped on
// the Files panel lands in the folder shown with every byte, downloads back
// the same, is deleted after the question, and a name the device refuses
// shows the device's reason; the Registry panel walks from the roots to a
// key, shows its values' types and data as regedit does, edits a DWORD,
// makes and deletes a string value and deletes the key. Pictures of both go
// into $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { api } from './helpers.mjs';
import { BUILD, sharedBrowser, sharedDevice } from './shared.mjs';

describe('the Files and Registry panels on a real device', { timeout: 90000 }, () => {
  let device, context, page;
  const artifacts = path.join(BUILD || '.', 'test-artifacts');

  before(async () => {
    device = await sharedDevice('ppc');
    context = await (await sharedBrowser()).newContext({ viewport: { width: 1100, height: 800 }, acceptDownloads: true });
    page = await context.newPage();
    page.on('dialog', (d) => d.accept());
    await page.goto(device.url);
    await page.waitForSelector('#screen[data-version]');
    mkdirSync(artifacts, { recursive: true });
  });
  after(async () => { await context?.close(); });

  // Drops a file of these bytes, named so, on the Files panel, as a person's drag from the desktop would.
  const drop = (name, bytes) => page.evaluate(([n, b]) => {
    const dt = new DataTransfer();
    dt.items.add(new File([new Uint8Array(b)], n));
    document.getElementById('files').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
  }, [name, bytes]);

  test('a dropped binary file round trips, is deleted, and a refused name says why', async () => {
    const bytes = Array.from({ length: 1024 }, (_, i) => (i < 256 ? i : (i * 37) & 0xff));
    await page.locator('#files-toggle').click();
    await page.locator('#files-rows .files-open', { hasText: 'My Documents' }).click();
    await page.locator('#files-path', { hasText: '\\My Documents' }).waitFor();
    await drop('drop.bin', bytes);
    const row = page.locator('#files-rows tr[data-name="drop.bin"]');
    await row.waitFor();
    assert.equal(await row.locator('.files-size').textContent(), '1024');
    assert.match(await page.locator('#files-status').textContent(), /uploaded drop\.bin \(1024 bytes\)/);
    const onHost = path.join(device.state, 'root', 'My Documents', 'drop.bin');
    assert.deepEqual([...readFileSync(onHost)], bytes);

    const downloading = page.waitForEvent('download');
    await row.locator('.files-download').click();
    const download = await downloading;
    assert.equal(download.suggestedFilename(), 'drop.bin');
    assert.deepEqual([...readFileSync(await download.path())], bytes);
    await page.screenshot({ path: path.join(artifacts, 'files-panel.png') });

    await row.locator('.files-delete').click();
    await row.waitFor({ state: 'detached' });
    assert.equal(existsSync(onHost), false);

    await drop('con.txt', [1, 2, 3]);
    await page.locator('#files-status.error', { hasText: "\"con.txt\" is a device's name" }).waitFor();
    await page.locator('#files-toggle').click();
  });

  test('the registry is browsed from its roots, shown as regedit shows it, edited and deleted', async () => {
    await api(device, 'POST', '/api/reg', { op: 'set', path: 'HKLM\\Software\\PanelTest', name: 'Count', value: 42, type: 'dword' });
    await api(device, 'POST', '/api/reg', { op: 'set', path: 'HKLM\\Software\\PanelTest\\Sub', name: 'x', value: 'y' });
    await page.locator('#registry-toggle').click();
    for (const key of ['HKEY_LOCAL_MACHINE', 'Software', 'PanelTest'])
      await page.locator(`#reg-keys .reg-key[data-name="${key}"]`).click();
    await page.locator('#reg-path', { hasText: 'HKEY_LOCAL_MACHINE\\Software\\PanelTest' }).waitFor();
    await page.locator('#reg-keys .reg-key[data-name="Sub"]').waitFor();
    const cells = async (name) => page.locator(`#reg-values tr[data-name="${name}"] td`).allTextContents();
    assert.deepEqual((await cells('')).slice(0, 3), ['(Default)', 'REG_SZ', '(value not set)']);
    assert.deepEqual((await cells('Count')).slice(0, 3), ['Count', 'REG_DWORD', '0x0000002a (42)']);

    await page.locator('#reg-values tr[data-name="Count"] .reg-edit').click();
    assert.equal(await page.locator('#reg-form-data').inputValue(), '42');
    await page.locator('#reg-form-data').fill('0x10');
    await page.locator('#reg-form button[type="submit"]').click();
    await page.locator('#reg-values tr[data-name="Count"] .reg-data', { hasText: '0x00000010 (16)' }).waitFor();
    assert.equal((await api(device, 'GET', '/api/reg?path=HKLM%5CSoftware%5CPanelTest&name=Count')).value, 16);

    await page.locator('#reg-new').click();
    await page.locator('#reg-form-name').fill('Word');
    await page.locator('#reg-form-data').fill('青い');
    await page.locator('#reg-form button[type="submit"]').click();
    await page.locator('#reg-values tr[data-name="Word"] .reg-data', { hasText: '青い' }).waitFor();
    assert.equal((await cells('Word'))[1], 'REG_SZ');
    await page.screenshot({ path: path.join(artifacts, 'registry-panel.png') });
    await page.locator('#reg-values tr[data-name="Word"] .reg-delete').click();
    await page.locator('#reg-values tr[data-name="Word"]').waitFor({ state: 'detached' });

    await page.locator('#reg-delete-key').click();
    await page.locator('#reg-path', { hasText: /^HKEY_LOCAL_MACHINE\\Software$/ }).waitFor();
    assert.equal(await page.locator('#reg-keys .reg-key[data-name="PanelTest"]').count(), 0);
    await assert.rejects(api(device, 'GET', '/api/reg-ls?path=HKLM%5CSoftware%5CPanelTest'), /no such key/);
    await page.locator('#registry-toggle').click();
  });
});
