// The drawing pad on the page, as a person uses it: a drag with the mouse
// over drawpad.exe's window draws a line that the page shows at once, on the
// window's canvas, where the pen went; 消去 clears it.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { api, shootScreen, waitScreen } from './helpers.mjs';
import { BUILD, sharedBrowser, sharedDevice } from './shared.mjs';

const INK = 0x0000A0, WHITE = 0xFFFFFF;

describe('the drawing pad on the page', { timeout: 90000 }, () => {
  let device, context, page, win;

  before(async () => {
    device = await sharedDevice('ppc');
    context = await (await sharedBrowser()).newContext({ viewport: { width: 1100, height: 1000 } });
    page = await context.newPage();
    await page.goto(device.url);
    const { pid } = await api(device, 'POST', '/api/launch', { path: '\\Windows\\drawpad.exe' });
    const screen = await waitScreen(device, (s) => s.windows.some((w) => w.pid === pid && w.visible && w.surface?.drawn >= 1),
      'the drawing pad painted');
    win = screen.windows.find((w) => w.pid === pid);
    await page.locator(`canvas.surface[data-hwnd="${win.hwnd}"][data-applied]`).waitFor({ timeout: 10000 });
  });
  after(async () => {
    if (win) await api(device, 'POST', '/api/post', { hwnd: win.hwnd, msg: 0x0010 }).catch(() => {});  // WM_CLOSE
    await context?.close();
  });

  const canvas = () => page.locator(`canvas.surface[data-hwnd="${win.hwnd}"]`);
  // The page's point over a client point of the pad.
  async function at(x, y) {
    const box = await canvas().boundingBox();
    const f = box.width / win.surface.width;
    return [box.x + (x + 0.5) * f, box.y + (y + 0.5) * f];
  }
  const colourAt = (x, y) => page.evaluate(([h, x, y]) => {
    const d = document.querySelector(`canvas.surface[data-hwnd="${h}"]`).getContext('2d').getImageData(x, y, 1, 1).data;
    return (d[0] << 16) | (d[1] << 8) | d[2];
  }, [win.hwnd, x, y]);
  const waitColour = (x, y, c, what) => page.waitForFunction(([h, x, y, c]) => {
    const cv = document.querySelector(`canvas.surface[data-hwnd="${h}"]`);
    const d = cv && cv.getContext('2d').getImageData(x, y, 1, 1).data;
    return d && ((d[0] << 16) | (d[1] << 8) | d[2]) === c;
  }, [win.hwnd, x, y, c], { timeout: 10000 }).catch(() => assert.fail(what));

  test('a drag draws where the pen goes, and 消去 clears it', async () => {
    assert.equal(await colourAt(120, 150), WHITE, 'the pad starts white');
    const [x0, y0] = await at(30, 150), [x1, y1] = await at(210, 150);
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x1, y1, { steps: 12 });
    await page.mouse.up();
    await waitColour(120, 150, INK, 'the stroke shows on the page');
    assert.equal(await colourAt(120, 160), WHITE, 'beside the stroke the pad stays white');
    const dir = path.join(BUILD, 'test-artifacts');
    mkdirSync(dir, { recursive: true });
    await shootScreen(page, path.join(dir, 'drawpad-stroke.png'));

    await api(device, 'POST', '/api/press', { text: '消去' });
    await waitColour(120, 150, WHITE, 'the cleared pad shows white');
  });
});
