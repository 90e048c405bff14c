// What the browser tests of one run share: one Chromium, one device per
// profile with one page on it, each made when a test first asks and ended
// after the last test. Tests that share a device leave it as they found it
// (dialogs and menus closed); a test that needs a device or page of its own
// makes one with startDevice() or sharedBrowser().newContext().
import { after } from 'node:test';
import assert from 'node:assert/strict';
import { api, launchBrowser, startDevice, waitScreen } from './helpers.mjs';

export const BUILD = process.env.CE_BUILD_DIR;

let browser = null;
const devices = new Map();   // profile -> Promise of a device
const pages = new Map();     // profile -> Promise of a page on that device

export function sharedBrowser() {
  browser ??= launchBrowser();
  return browser;
}

export function sharedDevice(profile) {
  assert.ok(BUILD, 'CE_BUILD_DIR must name the build folder');
  if (!devices.has(profile)) devices.set(profile, startDevice(BUILD, profile));
  return devices.get(profile);
}

// The page showing the shared device of a profile, opened once.
export function sharedPage(profile) {
  if (!pages.has(profile)) {
    pages.set(profile, (async () => {
      // The page is made while the device boots; it loads once the device is up.
      const opened = sharedBrowser().then(async (browser) => {
        const context = await browser.newContext({ viewport: { width: 1100, height: 1000 } });
        return context.newPage();
      });
      const [device, page] = await Promise.all([sharedDevice(profile), opened]);
      await page.goto(device.url);
      await page.waitForSelector('#screen[data-version]');
      return page;
    })());
  }
  return pages.get(profile);
}

// A notes.exe of the test's own, started on the device and waited for in
// front, and a page of its own on the device (1100 x 800, its panels
// remembered in its own browser storage), loaded and following the screen
// over the socket; beforeLoad(page) sees the page before it first loads.
// {pid, screen (with notes.exe in front), context, page, load (loads the page
// again)}.
export async function notesPage(device, { beforeLoad } = {}) {
  const { pid } = await api(device, 'POST', '/api/launch', { path: '\\Windows\\notes.exe' });
  const screen = await waitScreen(device, (s) => s.windows.find((w) => w.hwnd === s.foreground)?.pid === pid,
    'the new notes.exe in front');
  const context = await (await sharedBrowser()).newContext({ viewport: { width: 1100, height: 800 } });
  const page = await context.newPage();
  if (beforeLoad) beforeLoad(page);
  const load = async () => {
    await page.goto(device.url);
    await page.waitForFunction(() => document.documentElement.dataset.transport === 'socket', null, { timeout: 15000 });
  };
  await load();
  return { pid, screen, context, page, load };
}

// Starts Chromium and the shared devices and pages of these profiles at
// once, so that they come up together and while the first tests run; the
// tests take them as before. A failure to start shows in the first test that
// takes the device or page.
export function startEarly(profiles) {
  sharedBrowser().catch(() => {});
  for (const profile of profiles) sharedPage(profile).catch(() => {});
}

after(async () => {
  const settled = (m) => Promise.allSettled([...m.values()]);
  // Pages first: their connections would keep the devices waiting.
  for (const r of await settled(pages)) if (r.status === 'fulfilled') await r.value.context().close().catch(() => {});
  await Promise.all((await settled(devices)).map((r) => (r.status === 'fulfilled' ? r.value.stop() : null)));
  if (browser) await (await browser.catch(() => null))?.close().catch(() => {});
});
