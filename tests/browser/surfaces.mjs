// Painted pixels on the page, on a real device: paintbox.exe (a test
// program that paints its window in small cells of many colours at once,
// and a 10 x 10 square for each WM_APP posted to it) shows what it painted
// at its client area, each device pixel the colour the device's own shot
// of the window gives, at every zoom; a 10 x 10 change sends only its
// rectangle, a small fraction of what the whole window took. A picture
// per zoom goes into $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { api, coloursIn, request, shootScreen, waitScreen } from './helpers.mjs';
import { setZoom, zoomOf } from './fixturepage.mjs';
import { BUILD, sharedBrowser, sharedDevice } from './shared.mjs';

const WM_APP = 0x8000;

describe('painted pixels on the page', { timeout: 90000 }, () => {
  let device, context, page, win, frames;

  before(async () => {
    device = await sharedDevice('ppc');
    mkdirSync(path.join(device.state, 'root', 'Test'), { recursive: true });
    copyFileSync(path.join(BUILD, 'testimage', 'Test', 'paintbox.exe'), path.join(device.state, 'root', 'Test', 'paintbox.exe'));
    context = await (await sharedBrowser()).newContext({ viewport: { width: 1100, height: 1000 } });
    page = await context.newPage();
    frames = [];
    page.on('websocket', (ws) => ws.on('framereceived', ({ payload }) => frames.push(
      typeof payload === 'string' ? { binary: false, bytes: Buffer.byteLength(payload) } : { binary: true, bytes: payload.length })));
    await page.goto(device.url);
    await page.waitForFunction(() => document.documentElement.dataset.transport === 'socket', null, { timeout: 15000 });
    const { pid } = await api(device, 'POST', '/api/launch', { path: '\\Test\\paintbox.exe' });
    const screen = await waitScreen(device, (s) => s.windows.some((w) => w.pid === pid && w.surface?.drawn >= 1),
      'paintbox painted');
    win = screen.windows.find((w) => w.pid === pid);
    await page.locator(`canvas.surface[data-hwnd="${win.hwnd}"][data-applied]`).waitFor({ timeout: 10000 });
  });
  after(async () => {
    if (win) await api(device, 'POST', '/api/post', { hwnd: win.hwnd, msg: 0x0010 }).catch(() => {});  // WM_CLOSE
    await context?.close();
  });

  const applied = () => page.locator(`canvas.surface[data-hwnd="${win.hwnd}"]`).getAttribute('data-applied').then(Number);

  test('a 10 x 10 change sends only its rectangle', async () => {
    const whole = frames.filter((f) => f.binary).reduce((n, f) => n + f.bytes, 0);
    const from = frames.length, seen = await applied();
    await api(device, 'POST', '/api/post', { hwnd: win.hwnd, msg: WM_APP, wparam: 50 | (40 << 16), lparam: 0x0000FF });
    await page.waitForFunction(([h, n]) => Number(document.querySelector(`canvas.surface[data-hwnd="${h}"]`)?.dataset.applied) > n,
      [win.hwnd, seen], { timeout: 10000 });
    const change = frames.slice(from);
    const pixels = change.filter((f) => f.binary).reduce((n, f) => n + f.bytes, 0);
    const all = change.reduce((n, f) => n + f.bytes, 0);
    console.log(`bytes on the socket: the whole ${win.surface.width} x ${win.surface.height} window ${whole}, ` +
      `a 10 x 10 change ${pixels} of pixels (${all} with the screen's patch)`);
    assert.ok(pixels > 0 && pixels < 200, `a 10 x 10 change took ${pixels} bytes of pixels`);
    assert.ok(whole > 20 * pixels, `the whole window took ${whole} bytes, a 10 x 10 change ${pixels}`);
    assert.ok(all < 1000, `a 10 x 10 change took ${all} bytes on the socket in all`);
  });

  test('without the socket the page fetches what a window painted', async () => {
    const polling = await (await sharedBrowser()).newContext({ viewport: { width: 1100, height: 1000 } });
    try {
      await polling.addInitScript(() => { window.WebSocket = undefined; });
      const p = await polling.newPage();
      await p.goto(device.url);
      await p.locator(`canvas.surface[data-hwnd="${win.hwnd}"][data-applied]`).waitFor({ timeout: 10000 });
      assert.equal(await p.evaluate(() => document.documentElement.dataset.transport), 'poll');
      const colourAt = (x, y) => p.evaluate(([h, x, y]) => {
        const d = document.querySelector(`canvas.surface[data-hwnd="${h}"]`).getContext('2d').getImageData(x, y, 1, 1).data;
        return (d[0] << 16) | (d[1] << 8) | d[2];
      }, [win.hwnd, x, y]);
      await api(device, 'POST', '/api/post', { hwnd: win.hwnd, msg: WM_APP, wparam: 120 | (100 << 16), lparam: 0x00FF00 });
      await p.waitForFunction(([h]) => {
        const c = document.querySelector(`canvas.surface[data-hwnd="${h}"]`);
        const d = c && c.getContext('2d').getImageData(125, 105, 1, 1).data;
        return d && d[0] === 0 && d[1] === 255 && d[2] === 0;
      }, [win.hwnd], { timeout: 10000 });
      assert.equal(await colourAt(120, 100), 0x00FF00);
    } finally {
      await polling.close();
    }
  });

  test('each device pixel shows the colour painted, at every zoom', async () => {
    const shot = await request(device, 'GET', `/api/shot?hwnd=${win.hwnd}`, { headers: { 'X-CE-Token': device.token } });
    assert.equal(shot.status, 200);
    const [cl, ct] = win.client;
    // The square's corners and centre, the pixels just outside it, and cells elsewhere.
    const points = [[50, 40], [59, 49], [55, 45], [49, 40], [60, 45], [55, 50], [0, 0], [199, 149], [123, 77]];
    const want = await coloursIn(page, shot.body, points);
    assert.deepEqual(want.slice(0, 3), [0xFF0000, 0xFF0000, 0xFF0000], 'the device has the square');
    const artifacts = path.join(BUILD, 'test-artifacts');
    mkdirSync(artifacts, { recursive: true });
    for (const z of [1, 1.5, 2, 'fit']) {
      await setZoom(page, z);
      const f = await zoomOf(page);
      const png = await shootScreen(page);
      writeFileSync(path.join(artifacts, `surfaces-zoom-${z}.png`), png);
      // The centre of each device pixel on the page's picture of the screen.
      const onPage = points.map(([x, y]) => [Math.floor((cl + x + 0.5) * f), Math.floor((ct + y + 0.5) * f)]);
      assert.deepEqual((await coloursIn(page, png, onPage)).map((c) => c.toString(16)), want.map((c) => c.toString(16)),
        `zoom ${z} (${f}x)`);
    }
  });
});
