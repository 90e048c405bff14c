// The window inspector on a real device: GET /api/window gives a window's
// styles by name, and the page shows them for the window picked on the
// screen, whose tap never reaches the device. It starts a notes.exe of its
// own, in front (and leaves it, as the other tests that start programs do).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { api, findWindow, request } from './helpers.mjs';
import { notesPage, sharedDevice } from './shared.mjs';

describe('the window inspector on a real device', { timeout: 60000 }, () => {
  let device, context, page, screen, pid;
  const sent = [];

  before(async () => {
    device = await sharedDevice('ppc');
    // What the page sends over its socket, from its first load on.
    const watchSocket = (p) =>
      p.on('websocket', (ws) => ws.on('framesent', ({ payload }) => sent.push(JSON.parse(String(payload)))));
    ({ pid, screen, context, page } = await notesPage(device, { beforeLoad: watchSocket }));
  });
  after(async () => { await context?.close(); });

  const notes = () => screen.windows.find((w) => w.pid === pid && w.class === 'NotesSample');
  const childOf = (w, cls) => w.children.find((c) => c.class === cls);

  test("the device names a window's styles, generic and its class's own", async () => {
    const cases = [
      [childOf(notes(), 'Button'), ['WS_CHILD', 'WS_VISIBLE', 'BS_PUSHBUTTON'], []],
      [childOf(notes(), 'Edit'), ['WS_CHILD', 'WS_VISIBLE', 'WS_BORDER', 'WS_TABSTOP', 'ES_LEFT'], []],
      [notes(), ['WS_OVERLAPPED', 'WS_VISIBLE'], []],
      [findWindow(screen, (w) => w.class === 'HHTaskBar'), ['WS_POPUP', 'WS_VISIBLE'], ['WS_EX_TOPMOST', 'WS_EX_NOACTIVATE']],
    ];
    for (const [w, styleNames, exStyleNames] of cases) {
      const got = await api(device, 'GET', `/api/window?hwnd=${w.hwnd}`);
      assert.deepEqual([got.styleNames, got.exStyleNames], [styleNames, exStyleNames], w.class);
      // The rest as the screen describes it, the children by handle.
      assert.deepEqual([got.class, got.title, got.process, got.rect, got.style, got.owner],
        [w.class, w.title, w.process, w.rect, w.style, w.owner], w.class);
      assert.deepEqual(got.children, w.children.map((c) => c.hwnd));
    }
    const none = await request(device, 'GET', '/api/window?hwnd=12345', { headers: { 'X-CE-Token': device.token } });
    assert.equal(none.status, 400);
    assert.match(await none.text(), /no such window/);
  });

  test('a button picked on the screen shows with its styles by name, and is not tapped', async () => {
    const button = childOf(notes(), 'Button');
    await page.locator('#inspect').click();
    await page.locator('#inspect-pick').click();
    const taps = sent.length;
    await page.locator(`[data-win="${button.hwnd}"]`).click();
    const details = page.locator(`.ins-details[data-window="${button.hwnd}"]`);
    await details.waitFor({ timeout: 15000 });
    assert.deepEqual(await details.locator('[data-field="style"] .ins-name').allInnerTexts(),
      ['WS_CHILD', 'WS_VISIBLE', 'BS_PUSHBUTTON']);
    assert.equal(await details.locator('[data-field="class"]').innerText(), 'Button');
    assert.match(await details.locator('[data-field="process"]').innerText(), /^notes\.exe \(\d+\)$/);
    assert.equal(sent.slice(taps).filter((m) => m.op === 'tap').length, 0, 'the pick went to the device');
    // The button did not count the press.
    const counter = findWindow(screen, (w) => w.class === 'Static' && w.parent === notes().hwnd && /^Taps: /.test(w.title));
    const now = await api(device, 'GET', '/api/screen');
    assert.equal(findWindow(now, (w) => w.hwnd === counter.hwnd).title, counter.title);
  });
});
