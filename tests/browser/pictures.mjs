// pictures.mjs: the README's pictures of the device, taken from the real page
// in Chromium (node tests/browser/pictures.mjs BUILD_DIR OUT_DIR; scripts/pictures
// runs it). Each picture is the page's screen at twice its size.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { api, launchBrowser, shootScreen, startDevice, waitScreen, findWindow } from './helpers.mjs';

const [buildDir, outDir] = process.argv.slice(2);
if (!buildDir || !outDir) throw new Error('usage: node pictures.mjs BUILD_DIR OUT_DIR');
mkdirSync(outDir, { recursive: true });

const openMenu = (s) => findWindow(s, (w) => w.class === '#32768' && w.visible);

// Korvo's menu with hello.exe and notes.exe open, the programs started in
// the order the Wine test starts them, so that both menus list the same.
async function korvoMenu(browser) {
  const device = await startDevice(buildDir, 'ppc', 30000, ['--no-startup']);
  try {
    for (const program of ['Korvo.exe', 'hello.exe', 'notes.exe']) {
      await api(device, 'POST', '/api/launch', { path: `\\Windows\\${program}` });
    }
    await waitScreen(device, (s) => s.tray.length === 1 &&
      findWindow(s, (w) => w.class === 'NotesSample' && w.visible), 'Korvo and the samples');
    const page = await browser.newPage({ deviceScaleFactor: 2 });
    await page.goto(device.url);
    await api(device, 'POST', '/api/tray-tap', { index: 0 });
    const screen = await waitScreen(device, (s) => openMenu(s) !== null, 'the menu');
    await page.waitForFunction((v) => Number(document.getElementById('screen').dataset.version) >= v,
      screen.version, { timeout: 15000 });
    await shootScreen(page, path.join(outDir, 'korvo-menu-device.png'));
    await page.close();
  } finally {
    await device.stop();
  }
}

const browser = await launchBrowser();
try {
  await korvoMenu(browser);
} finally {
  await browser.close();
}
