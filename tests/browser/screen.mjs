// The screen page against a real device from this build: access control,
// what a person sees, clicks and keys reaching the device, updates without
// a reload, and screenshots at 1x and 2x into $CE_BUILD_DIR/test-artifacts/.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { gunzipSync } from 'node:zlib';
import { WEB_DIR, api, pageAt as pageShows, pngSize, request, waitScreen as waitFor, walkWindows, watchErrors, shootScreen } from './helpers.mjs';
import { BUILD, sharedDevice, sharedPage } from './shared.mjs';

const inside = (r, x, y) => x >= r[0] && x < r[2] && y >= r[1] && y < r[3];

describe('the screen page on a real device', { timeout: 150000 }, () => {
  let device, page, watch;

  // The frames of the page's WebSocket, watched from a fresh load of the page on.
  const sent = [], received = [];
  const waiting = [];
  const onSocket = (ws) => {
    ws.on('framesent', ({ payload }) => sent.push(JSON.parse(String(payload))));
    ws.on('framereceived', ({ payload }) => {
      if (typeof payload !== 'string') return;            // painted pixels, binary: not the screen's answers
      received.push(JSON.parse(payload));
      for (const w of waiting.splice(0)) w();
    });
  };
  // The first frame received from index `from` on that pred holds for
  // (waits for it, 15 s at most).
  const frame = async (pred, what, from = 0) => {
    const end = Date.now() + 15000;
    for (;;) {
      const m = received.slice(from).find(pred);
      if (m) return m;
      const left = end - Date.now();
      if (left <= 0) throw new Error(`no frame: ${what}`);
      await new Promise((resolve) => {
        const t = setTimeout(resolve, left);
        waiting.push(() => { clearTimeout(t); resolve(); });
      });
    }
  };

  before(async () => {
    device = await sharedDevice('ppc');
    page = await sharedPage('ppc');
    watch = watchErrors(page);
    page.on('websocket', onSocket);
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.transport === 'socket', null, { timeout: 15000 });
  });

  const waitScreen = (pred, what, ms) => waitFor(device, pred, what, ms);
  const pageAt = (screen) => pageShows(page, screen);

  const programWindow = (screen, process) =>
    screen.windows.find((w) => w.visible && w.process.toLowerCase() === process);

  // Launches a program and waits for its first visible top-level window.
  async function launch(devicePath) {
    const { pid } = await api(device, 'POST', '/api/launch', { path: devicePath });
    const screen = await waitScreen((s) => s.windows.some((w) => w.pid === pid && w.visible), `a window of pid ${pid}`);
    return { pid, screen, window: screen.windows.find((w) => w.pid === pid && w.visible) };
  }

  // What a person sees (and a tap hits) at a device point.
  async function elementAt(x, y) {
    return page.evaluate(([x, y]) => {
      const s = document.getElementById('screen');
      const r = s.getBoundingClientRect();
      const z = Number(s.dataset.zoom);
      const e = document.elementFromPoint(r.left + (x + 0.5) * z, r.top + (y + 0.5) * z);
      const t = e && e.closest('[data-hwnd]');
      const w = e && e.closest('[data-win]');
      return { hwnd: t ? Number(t.dataset.hwnd) : null, text: t ? t.dataset.text : null, win: w ? Number(w.dataset.win) : null };
    }, [x, y]);
  }

  test('the device announces its loopback address and token', () => {
    assert.equal(device.info.port, device.port);
    assert.equal(device.info.token, device.token);
    assert.equal(device.info.pid, device.child.pid);
    assert.ok(device.token.length >= 16, 'token too short to be secret');
  });

  test('requests without the token are refused', async () => {
    const json = { 'Content-Type': 'application/json' };
    const cases = [
      ['GET', '/', {}],
      ['GET', '/?token=wrong', {}],
      ['GET', '/main.js', {}],
      ['GET', '/style.css', {}],
      ['GET', '/api/screen', {}],
      ['GET', '/api/screen', { 'X-CE-Token': 'wrong' }],
      ['GET', `/api/screen?token=${device.token.slice(0, -1)}`, {}],
      ['POST', '/api/tap', json, '{"x":1,"y":1}'],
      ['POST', '/api/key', { ...json, Cookie: 'ce_token=wrong' }, '{"key":"a"}'],
    ];
    for (const [method, route, headers, body] of cases) {
      const resp = await request(device, method, route, { headers, body });
      assert.equal(resp.status, 403, `${method} ${route} ${JSON.stringify(headers)}`);
    }
  });

  test('the token opens the page, and its cookie loads its modules and style', async () => {
    const resp = await request(device, 'GET', device.url);
    assert.equal(resp.status, 200);
    assert.match(await resp.text(), /<script type="module" src="main\.js">/);
    const cookie = resp.headers.get('set-cookie') || '';
    assert.match(cookie, new RegExp(`ce_token=${device.token}`));
    assert.match(cookie, /HttpOnly/i);
    assert.match(cookie, /SameSite=Strict/i);
    // Every module the page loads comes as JavaScript (a browser runs a
    // module of no script type at all).
    const modules = readdirSync(WEB_DIR).filter((f) => f.endsWith('.js'));
    assert.ok(modules.includes('main.js') && modules.length > 1, modules.join(', '));
    for (const [file, type] of [...modules.map((m) => [`/${m}`, /^text\/javascript/]), ['/style.css', /^text\/css/]]) {
      const r = await request(device, 'GET', file, { headers: { Cookie: `ce_token=${device.token}` } });
      assert.equal(r.status, 200, file);
      assert.match(r.headers.get('content-type') || '', type, file);
    }
  });

  test("the page's files come in one encoding the browser takes, or as they are", async () => {
    const want = readFileSync(path.join(WEB_DIR, 'render.js'));
    for (const [accept, encoding] of [['gzip, deflate, br', 'gzip'], ['br', null], ['identity', null], ['', null]]) {
      for (let i = 0; i < 2; i++) {   // the first request and one served from what was kept
        const r = await request(device, 'GET', '/render.js', { headers: { 'X-CE-Token': device.token, 'Accept-Encoding': accept } });
        assert.equal(r.status, 200, accept);
        assert.equal(r.headers.get('content-encoding'), encoding, accept);
        assert.ok((encoding ? gunzipSync(r.body) : r.body).equals(want), `${accept}: render.js as it is in the build`);
      }
    }
  });

  test('the page shows the taskbar, the tray icon and the windows as a person sees them', async () => {
    // The boot programs: the samples and the tray icons of the task manager and the picker.
    const screen = await waitScreen((s) => s.tray.length === 2 && programWindow(s, 'hello.exe') && programWindow(s, 'notes.exe') &&
      programWindow(s, 'picker.exe'), 'the boot programs and their tray icons');
    await pageAt(screen);
    assert.equal(await page.locator('#profile').innerText(), 'PPC');
    assert.equal(await page.locator('#conn').getAttribute('class'), 'conn conn-ok');

    const bar = screen.windows.find((w) => w.class === 'HHTaskBar' && w.visible);
    assert.ok(bar, 'the device lists a visible taskbar');
    assert.equal((await elementAt(bar.rect[0] + 30, bar.rect[1] + 2)).win, bar.hwnd, 'the taskbar is on top');
    assert.equal(await page.locator(`[data-win="${bar.hwnd}"] [data-role="clock"]`).innerText(), screen.clock);

    for (const entry of screen.tray) {
      const icon = page.locator(`[data-role="tray"][data-tray-index="${entry.index}"]`);
      assert.equal(await icon.isVisible(), true, `tray icon ${entry.index}`);
      assert.equal(await icon.getAttribute('title'), entry.tip);
      assert.ok(entry.icon, `tray icon ${entry.index} has pixels`);
      const opaque = await icon.locator('canvas').evaluate((c) =>
        c.getContext('2d').getImageData(0, 0, c.width, c.height).data.filter((v, i) => i % 4 === 3 && v > 0).length);
      assert.ok(opaque > 16, `tray icon ${entry.index} shows its picture`);
      const centre = [(entry.rect[0] + entry.rect[2]) >> 1, (entry.rect[1] + entry.rect[3]) >> 1];
      assert.equal((await elementAt(...centre)).text, entry.tip, 'nothing covers the tray icon');
    }

    // Every caption title and control text that no window above covers is
    // what a person sees at that point.
    const expected = [];
    screen.windows.forEach((top, index) => {
      for (const { w, ancestors } of walkWindows([top])) {
        if (!w.visible || ancestors.some((a) => !a.visible) || !w.title) continue;
        const shown = w.caption || ['STATIC', 'BUTTON', 'EDIT'].includes(String(w.class).toUpperCase());
        if (!shown) continue;
        const r = w.caption ? w.caption.rect : w.rect;
        const [x, y] = [Math.floor((r[0] + r[2]) / 2), Math.floor((r[1] + r[3]) / 2)];
        if (ancestors.some((a) => !inside(a.client, x, y))) continue;
        if (screen.windows.slice(0, index).some((above) => above.visible && inside(above.rect, x, y))) continue;
        expected.push([w, x, y]);
      }
    });
    assert.ok(expected.length > 0, 'no uncovered window text to look at');
    for (const [w, x, y] of expected) {
      const hit = await elementAt(x, y);
      assert.equal(hit.hwnd, w.hwnd, `"${w.title}" (${w.class} ${w.hwnd}) is what shows at ${x},${y}`);
      assert.equal(hit.text, w.title);
      assert.ok((await page.locator(`[data-hwnd="${w.hwnd}"]`).first().innerText()).length > 0);
    }
    // On a Pocket PC the taskbar carries the foreground window's title.
    const fg = screen.windows.find((w) => w.hwnd === screen.foreground);
    assert.ok(fg && fg.title, 'a titled foreground window');
    const tbTitle = page.locator('[data-role="taskbar-title"]');
    assert.equal(await tbTitle.innerText(), fg.title);
    assert.equal(await tbTitle.getAttribute('data-hwnd'), String(fg.hwnd));
  });

  test('the page follows the device by itself, without a reload', async () => {
    await page.evaluate(() => { window.notReloaded = true; });
    const { window: w } = await launch('\\Windows\\hello.exe');
    const title = page.locator(`[data-role="taskbar-title"][data-hwnd="${w.hwnd}"]`);
    await title.waitFor({ timeout: 15000 });
    assert.equal(await title.innerText(), w.title);
    for (const child of w.children.filter((c) => c.visible && c.title)) {
      assert.equal((await page.locator(`[data-hwnd="${child.hwnd}"]`).getAttribute('data-text')), child.title);
    }
    assert.equal(await page.evaluate(() => window.notReloaded), true, 'the page was reloaded');
  });

  test('clicks on the page tap the device, through its socket', async () => {
    // The page talks to the device over its WebSocket: no input request goes out.
    const posted = [];
    const onRequest = (r) => { if (r.url().includes('/api/tap')) posted.push(r.url()); };
    page.on('request', onRequest);
    const sentBefore = sent.length;
    const { window: notes } = await launch('\\Windows\\notes.exe');
    const button = notes.children.find((c) => c.class === 'Button' && c.title === 'Count');
    const counter = notes.children.find((c) => c.class === 'Static' && /^Taps: 0$/.test(c.title));
    assert.ok(button && counter, 'notes.exe shows a Count button and its counter');
    const count = page.locator(`[data-hwnd="${button.hwnd}"][data-text="Count"]`);
    await count.waitFor({ timeout: 15000 });
    for (const n of [1, 2]) {
      await count.click();
      await page.locator(`[data-hwnd="${counter.hwnd}"][data-text="Taps: ${n}"]`).waitFor({ timeout: 15000 });
    }

    // A click on the tray icon lands on it as the device sees it: the
    // socket's answer to the tap names the icon.
    const screen = await api(device, 'GET', '/api/screen');
    // Korvo's icon (the icons come in the order their programs put them up).
    const entry = screen.tray.find((t) => t.tip === 'タルヴィナ');
    assert.ok(entry, "Korvo's icon is up");
    await page.locator(`[data-role="tray"][data-tray-index="${entry.index}"]`).click();
    const reply = await frame((m) => m.input === 'tap' && m.result && 'tray' in m.result, "the tray tap's answer");
    assert.equal(reply.result.tray, entry.index);
    // Korvo opens its menu after the tap's answer: the next test starts
    // from that menu, so it must be up before this one ends.
    await waitScreen((s) => s.windows.some((w) => w.class === '#32768' && w.visible), "the icon's menu");
    assert.equal(sent.slice(sentBefore).filter((m) => m.op === 'tap').length, 3, 'the three clicks went over the socket');
    assert.ok(received.some((m) => m.screen), 'the screen came over the socket');
    page.off('request', onRequest);
    assert.deepEqual(posted, [], 'taps went out as requests, not over the socket');
  });

  // Korvo's icon: its menu, a window switch, and a program started through
  // the file chooser, all by clicks on the page.
  test('the tray menu switches windows and starts a program through the chooser', async () => {
    const dir = path.join(BUILD, 'test-artifacts');
    mkdirSync(dir, { recursive: true });
    const shot = (name) => shootScreen(page, path.join(dir, name));
    const menuItem = (text) => page.locator(`[data-role="menu-item"][data-text="${text}"]`);
    const openMenu = async () => {
      const screen = await api(device, 'GET', '/api/screen');
      const korvo = screen.tray.find((t) => t.tip === 'タルヴィナ');
      assert.ok(korvo, "Korvo's icon is up");
      await page.locator(`[data-role="tray"][data-tray-index="${korvo.index}"]`).click();
      await menuItem('終了(&E)').waitFor({ timeout: 15000 });
    };

    // The click on the icon above left Korvo's menu open: Escape closes it.
    await api(device, 'POST', '/api/key', { key: 'Escape' });
    await waitScreen((s) => !s.windows.some((w) => w.class === '#32768'), 'the menu closed');
    await openMenu();
    // The fixed commands in half-width katakana, separators between them.
    assert.ok(await menuItem('ﾄｯﾌﾟﾌﾟﾛｾｽ終了(&E)').count() === 1);
    assert.ok(await page.locator('.menu-sep').count() >= 3);
    await shot('traymenu-ppc.png');
    const hello = (await api(device, 'GET', '/api/screen')).windows.find((w) => w.visible && w.process === 'hello.exe');
    assert.ok(hello, 'hello.exe runs');
    await menuItem(hello.title).first().click();
    await waitScreen((s) => s.foreground === hello.hwnd, 'hello.exe in front');

    await openMenu();
    await menuItem('新しいﾌﾟﾛｾｽ(&N)').click();
    await page.locator('[data-role="tv-item"][data-text="Windows"]').waitFor({ timeout: 15000 });
    await page.locator('[data-role="tv-item"][data-text="Windows"]').click();
    await page.locator('[data-role="lv-item"][data-text="hello.exe"]').waitFor({ timeout: 15000 });
    await page.locator('[data-role="lv-item"][data-text="hello.exe"]').click();
    await waitScreen((s) => [...walkWindows(s.windows)].some(({ w }) => w.class === 'Edit' && w.title === '\\Windows\\hello.exe'),
      'the chosen path in the field');
    // The chooser's title and Done button in the taskbar.
    await page.locator('[data-role="taskbar-title"][data-text="ファイル選択"]').waitFor({ timeout: 15000 });
    await shot('filechooser-ppc.png');
    const helloWindows = (s) => s.windows.filter((w) => w.process === 'hello.exe' && w.visible).length;
    const before = helloWindows(await api(device, 'GET', '/api/screen'));
    await page.locator('[data-role="taskbar-ok"]').click();
    await waitScreen((s) => helloWindows(s) === before + 1, 'a second hello.exe window');
  });

  // The shell by clicks: the Start flag's menu starts a program; the input
  // panel's keys type into notes.exe's field. Meanwhile the page follows the
  // device with patches of what changed, compressed.
  test('the Start menu starts a program and the input panel types, by clicks', async () => {
    const from = received.length;
    {
      const count = (s, exe) => s.windows.filter((w) => w.process === exe && w.visible).length;
      const before = count(await api(device, 'GET', '/api/screen'), 'notes.exe');
      await page.locator('[data-role="start"]').click();
      const item = page.locator('[data-role="menu-item"][data-text="notes"]');
      await item.waitFor({ timeout: 15000 });
      await item.click();
      const screen = await waitScreen((s) => count(s, 'notes.exe') === before + 1 && s.foreground &&
        s.windows.find((w) => w.hwnd === s.foreground)?.process === 'notes.exe', 'a new notes.exe window in front');
      const notes = screen.windows.find((w) => w.hwnd === screen.foreground);
      const field = notes.children.find((c) => c.class === 'Edit');
      assert.ok(field, 'notes.exe has a field');
      await page.locator(`[data-win="${field.hwnd}"]`).click();
      await waitScreen((s) => s.focus === field.hwnd, 'the field has the focus');
      await page.locator('[data-role="sipbutton"]').click();
      for (const key of ['h', 'i', 'ｶﾅ', 'ｱ']) {
        const k = page.locator(`[data-role="sip-key"][data-text="${key}"]`);
        await k.waitFor({ timeout: 15000 });
        await k.click();
      }
      // Every key's label fits its key, on the kana layout too.
      const cut = await page.evaluate(() => [...document.querySelectorAll('[data-role="sip-key"]')]
        .filter((k) => k.scrollWidth > k.clientWidth).map((k) => k.dataset.text));
      assert.deepEqual(cut, [], 'keys whose label is cut');
      await page.locator(`[data-hwnd="${field.hwnd}"][data-text="hiｱ"]`).waitFor({ timeout: 15000 });
      await page.locator('[data-role="sipbutton"]').click();
      await waitScreen((s) => !s.sip.on, 'the panel lowered');
    }
    // The page's updates: some only what changed.
    const updates = received.slice(from).filter((m) => 'id' in m);
    assert.ok(updates.some((a) => Array.isArray(a.patch)), 'some updates are patches');
    assert.ok(updates.every((a) => a.screen || a.patch), 'every update is a patch or a whole screen');
    // The polled screen, the page's fallback, comes compressed.
    const polled = await request(device, 'GET', '/api/screen?delta=1', { headers: { 'X-CE-Token': device.token, 'Accept-Encoding': 'gzip' } });
    assert.equal(polled.headers.get('content-encoding'), 'gzip');
    assert.ok(JSON.parse(gunzipSync(polled.body)).screen, 'a whole screen');
  });

  test('keys typed on the screen reach the foreground program', async () => {
    const screen = await api(device, 'GET', '/api/screen');
    await page.locator('#screen').focus();
    for (const key of ['a', 'Enter']) {
      const from = received.length;
      await page.keyboard.press(key);
      const reply = await frame((m) => m.input === 'key', `the answer to ${key}`, from);
      assert.equal(reply.error, undefined, key);
      const body = reply.result;
      assert.ok(body.hwnd === screen.foreground || body.hwnd === screen.focus, `${key} went to ${body.hwnd}`);
    }
    assert.equal(await page.locator('#message').innerText(), '');
  });

  // Text from the host's keyboard arrives whole, as the characters it is:
  // plain keys, an input method's composition (and a dead key's), a paste
  // with a character beyond the Basic Multilingual Plane.
  test("text typed and pasted on the host reaches notes.exe's field whole", async () => {
    const { window: notes } = await launch('\\Windows\\notes.exe');
    const field = notes.children.find((c) => c.class === 'Edit');
    assert.ok(field, 'notes.exe has a field');
    await page.locator(`[data-win="${field.hwnd}"]`).click();
    await waitScreen((s) => s.focus === field.hwnd, 'the field has the focus');
    await page.keyboard.type('Hello, 123 ');
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Input.imeSetComposition', { text: 'a', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: 'äé' });
    await cdp.send('Input.imeSetComposition', { text: 'にほん', selectionStart: 3, selectionEnd: 3 });
    await cdp.send('Input.imeSetComposition', { text: '日本', selectionStart: 2, selectionEnd: 2 });
    await cdp.send('Input.insertText', { text: '日本' });
    await cdp.detach();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', ' 😀x');
      document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    const want = 'Hello, 123 äé日本 😀x';
    const find = (s) => s.windows.find((w) => w.hwnd === notes.hwnd)?.children.find((c) => c.hwnd === field.hwnd);
    await waitScreen((s) => find(s)?.title === want, `the field shows "${want}"`);
    assert.equal(await page.locator('#screen-keys').inputValue(), '', 'the typing field keeps nothing');
    await api(device, 'POST', '/api/post', { hwnd: notes.hwnd, msg: 0x0010 });  // WM_CLOSE
  });

  test('screenshots at 1x and 2x', async () => {
    const dir = path.join(BUILD, 'test-artifacts');
    mkdirSync(dir, { recursive: true });
    const screen = await api(device, 'GET', '/api/screen');
    await pageAt(screen);
    const zoom = await page.locator('#zoom').inputValue();
    for (const z of [1, 2]) {
      await page.selectOption('#zoom', String(z));
      await page.waitForSelector(`#screen[data-zoom="${z}"]`);
      const png = await shootScreen(page, path.join(dir, `screen-ppc-${z}x.png`));
      assert.deepEqual(pngSize(png), { width: screen.width * z, height: screen.height * z });
    }
    writeFileSync(path.join(dir, 'page-ppc-2x.png'), await page.screenshot({ fullPage: true }));
    await page.selectOption('#zoom', zoom);
    assert.deepEqual(watch.stop(), []);
  });
});
