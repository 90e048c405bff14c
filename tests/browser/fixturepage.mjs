// The screen page on a fake device (fixtures.mjs) in the shared Chromium,
// for the tests of the page against fixture screens, and what they read of
// it: a window's text element, what shows at a device point, the zoom.
import { FakeDevice, ORIGIN, TOKEN } from './fixtures.mjs';
import { watchErrors } from './helpers.mjs';
import { sharedBrowser } from './shared.mjs';

// Pages are reused: a page that a test has closed goes back to the pool
// and the next test loads the page anew in it, with the zoom and the
// inspector forgotten, as in a fresh browser. A load that keepStorage()
// asked for keeps it once, as a reload in the same browser does.
const idle = [];
export const keepStorage = (page) => page.evaluate(() => sessionStorage.setItem('test.keep-storage', '1'));

export const VIEWPORT = { width: 800, height: 900 };

// The page on a fake device showing `screen`, with the zoom chosen (when
// given) in a window of `viewport`: {page, fake, errors (the page's script
// errors), close()}.
export async function openPage(screen, { token = TOKEN, zoom, viewport = VIEWPORT } = {}) {
  let page = idle.pop();
  if (!page) {
    const browser = await sharedBrowser();
    const context = await browser.newContext({ viewport });
    await context.addInitScript(() => {
      try {
        if (sessionStorage.getItem('test.keep-storage')) sessionStorage.removeItem('test.keep-storage');
        else localStorage.clear();
      } catch (_) { /* no storage here */ }
    });
    page = await context.newPage();
  }
  await page.setViewportSize(viewport);
  const fake = new FakeDevice(screen);
  await fake.attach(page);
  const watch = watchErrors(page);
  await page.goto(`${ORIGIN}/?token=${encodeURIComponent(token)}`);
  if (token === TOKEN) await page.waitForSelector(`#screen[data-version="${screen.version}"]`);
  if (zoom) await setZoom(page, zoom);
  const close = async () => {
    watch.stop();
    await page.goto('about:blank');
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    idle.push(page);
  };
  return { page, fake, errors: watch.errors, close };
}

// Chooses a zoom ("fit" or a factor) and waits until the screen shows it.
export async function setZoom(page, z) {
  await page.selectOption('#zoom', String(z));
  await page.waitForSelector(`#screen[data-zoom-choice="${z}"]`);
}

// The factor the screen is drawn at.
export const zoomOf = async (page) => Number(await page.locator('#screen').getAttribute('data-zoom'));

export const text = (page, hwnd) => page.locator(`[data-hwnd="${hwnd}"]`).first();

// The element a person would see at a device point (what a tap there hits).
export async function elementAt(page, x, y) {
  return page.evaluate(([x, y]) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const z = Number(document.getElementById('screen').dataset.zoom);
    const e = document.elementFromPoint(r.left + (x + 0.5) * z, r.top + (y + 0.5) * z);
    const t = e && e.closest('[data-hwnd]');
    const w = e && e.closest('[data-win]');
    return { hwnd: t ? Number(t.dataset.hwnd) : null, win: w ? Number(w.dataset.win) : null };
  }, [x, y]);
}
