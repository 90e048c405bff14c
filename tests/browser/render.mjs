// The screen page against fixture screens served by a fake device.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { sharedBrowser } from './shared.mjs';
import { FakeDevice, H, ORIGIN, TOKEN, WS_POPUP, baseScreen, child, win } from './fixtures.mjs';

// ------------------------------------------------------------ helpers

let browser;
before(async () => { browser = await sharedBrowser(); });

// Pages are reused: a page that a test has closed goes back to the pool
// and the next test loads the page anew in it, with the zoom forgotten, as
// in a fresh browser. A load that keepStorage() asked for keeps it once,
// as a reload in the same browser does.
const idle = [];
const keepStorage = (page) => page.evaluate(() => sessionStorage.setItem('test.keep-storage', '1'));

async function openPage(screen, { token = TOKEN, zoom } = {}) {
  let page = idle.pop();
  if (!page) {
    const context = await browser.newContext({ viewport: { width: 800, height: 900 } });
    await context.addInitScript(() => {
      try {
        if (sessionStorage.getItem('test.keep-storage')) sessionStorage.removeItem('test.keep-storage');
        else localStorage.clear();
      } catch (_) { /* no storage here */ }
    });
    page = await context.newPage();
  }
  const fake = new FakeDevice(screen);
  await fake.attach(page);
  const errors = [];
  const onError = (e) => errors.push(e);
  page.on('pageerror', onError);
  await page.goto(`${ORIGIN}/?token=${encodeURIComponent(token)}`);
  if (token === TOKEN) await page.waitForSelector(`#screen[data-version="${screen.version}"]`);
  if (zoom) await setZoom(page, zoom);
  const close = async () => {
    page.off('pageerror', onError);
    await page.goto('about:blank');
    await page.unrouteAll({ behavior: 'ignoreErrors' });
    idle.push(page);
  };
  return { page, fake, errors, close };
}

async function setZoom(page, z) {
  await page.selectOption('#zoom', String(z));
  await page.waitForSelector(`#screen[data-zoom="${z}"]`);
}

const text = (page, hwnd) => page.locator(`[data-hwnd="${hwnd}"]`).first();

// The element a person would see at a device point (what a tap there hits).
async function elementAt(page, x, y) {
  return page.evaluate(([x, y]) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const z = Number(document.getElementById('screen').dataset.zoom);
    const e = document.elementFromPoint(r.left + (x + 0.5) * z, r.top + (y + 0.5) * z);
    const t = e && e.closest('[data-hwnd]');
    const w = e && e.closest('[data-win]');
    return { hwnd: t ? Number(t.dataset.hwnd) : null, win: w ? Number(w.dataset.win) : null };
  }, [x, y]);
}

// ------------------------------------------------------------ tests

describe('drawing', { timeout: 60000 }, () => {
  let p;
  before(async () => { p = await openPage(baseScreen()); });
  after(async () => { await p.close(); });

  test('windows sit at their rectangles at every zoom', async () => {
    for (const z of [1, 1.5, 2]) {
      await setZoom(p.page, z);
      // The popup's caption bar and a child control, in screen pixels.
      const cases = [
        [`[data-win="${H.popup}"] .caption`, [21, 61, 219, 79]],
        [`[data-win="${H.okbtn}"]`, [4, 204, 64, 224]],
        [`[data-win="${H.clipped}"]`, [60, 266, 200, 286]],
      ];
      const [scr, ...boxes] = await p.page.evaluate((sels) => ['#screen', ...sels].map((sel) => {
        const r = document.querySelector(sel).getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      }), cases.map(([sel]) => sel));
      assert.deepEqual([scr.width, scr.height], [240 * z, 320 * z], `screen size at ${z}x`);
      cases.forEach(([sel, [l, t, r, b]], i) => {
        const box = boxes[i];
        const got = [box.x - scr.x, box.y - scr.y, box.width, box.height].map((v) => Math.round(v / z));
        assert.deepEqual(got, [l, t, r - l, b - t], `${sel} at ${z}x`);
      });
    }
  });

  test('control text reads as a person sees it', async () => {
    const cases = [
      // hwnd, shown text, raw data-text
      [H.amp, 'A&B File', 'A&&B &File'],
      [H.noprefix, '&Raw', '&Raw'],
      [H.center, '中央', '中央'],
      [H.lines, 'line1\nline2', 'line1\nline2'],
      [H.okbtn, 'OK', '&OK'],
      [H.check, 'Check', 'Check'],
      [H.group, 'Group', 'Group'],
      [H.pwd, '******', 'secret'],
      [H.popup, 'ポップアップ', 'ポップアップ'],
    ];
    // What each window's first text element shows, read in one go.
    const read = await p.page.evaluate((hwnds) => hwnds.map((h) => {
      const e = document.querySelector(`[data-hwnd="${h}"]`);
      const r = e.getBoundingClientRect();
      return { visible: r.width > 0 && r.height > 0 && getComputedStyle(e).visibility === 'visible', shown: e.innerText, raw: e.dataset.text };
    }), cases.map(([hwnd]) => hwnd));
    cases.forEach(([hwnd, shown, raw], i) => {
      assert.equal(read[i].visible, true, `0x${hwnd.toString(16)} visible`);
      assert.equal(read[i].shown.trim(), shown, `0x${hwnd.toString(16)} text`);
      assert.equal(read[i].raw, raw);
    });
    // "&x" underlines x, "&&" does not underline.
    assert.deepEqual(await text(p.page, H.amp).locator('u').allInnerTexts(), ['F']);
    assert.deepEqual(await text(p.page, H.okbtn).locator('u').allInnerTexts(), ['O']);
    assert.equal(await text(p.page, H.noprefix).locator('u').count(), 0);
    // Alignment by style, and the line break really breaks the line.
    const align = (hwnd) => text(p.page, hwnd).evaluate((e) => getComputedStyle(e).textAlign);
    assert.equal(await align(H.center), 'center');
    assert.equal(await align(H.right), 'right');
    assert.equal(await align(H.amp), 'start');
    const textHeight = (hwnd) => text(p.page, hwnd).evaluate((e) => {
      const r = document.createRange();
      r.selectNodeContents(e);
      return r.getBoundingClientRect().height;
    });
    const [one, two] = [await textHeight(H.center), await textHeight(H.lines)];
    assert.ok(two > 1.5 * one, `"\\n" breaks the line (${two}px vs one line ${one}px)`);
  });

  test('hidden windows, captionless titles, clipping and z-order', async () => {
    assert.equal(await p.page.locator('[data-text="Hidden"]').count(), 0, 'hidden window drawn');
    // The main window has no caption: its title shows only on the taskbar.
    const mainTitles = p.page.locator(`[data-hwnd="${H.main}"][data-text="メイン"]`);
    assert.deepEqual(await mainTitles.evaluateAll((els) => els.map((e) => e.dataset.role)), ['taskbar-title']);
    // The popup (first in the list) covers the static beneath it.
    assert.equal((await elementAt(p.page, 100, 108)).win, H.popup);
    assert.equal((await elementAt(p.page, 100, 70)).hwnd, H.popup, 'caption title on top');
    // The clipped child shows inside its panel, not past the panel's edge.
    assert.equal((await elementAt(p.page, 70, 270)).hwnd, H.clipped);
    assert.equal((await elementAt(p.page, 150, 270)).win, H.main);
  });

  test('buttons show their kind and state', async () => {
    const cls = (hwnd, sel) => p.page.locator(`[data-win="${hwnd}"] ${sel}`).getAttribute('class');
    assert.match(await cls(H.okbtn, '.btn-push'), /\bdefault\b/);
    assert.doesNotMatch(await cls(H.okbtn, '.btn-push'), /\bpushed\b/);
    assert.match(await cls(H.pushed, '.btn-push'), /\bpushed\b/);
    assert.doesNotMatch(await cls(H.pushed, '.btn-push'), /\bdefault\b/);
    const marks = [[H.check, 'path', 1, false], [H.radio, 'circle', 0, true], [H.tri, 'path', 1, false]];
    for (const [hwnd, shape, n, radio] of marks) {
      const mark = p.page.locator(`[data-win="${hwnd}"] .mark`);
      assert.equal(await mark.locator(shape).count(), n, `mark of 0x${hwnd.toString(16)}`);
      assert.equal(/\bradio\b/.test(await mark.getAttribute('class')), radio);
    }
    assert.match(await cls(H.tri, '.mark'), /indeterminate/);
    assert.equal(await p.page.locator(`[data-win="${H.group}"] legend`).innerText(), 'Group');
    const colour = (hwnd) => text(p.page, hwnd).evaluate((e) => getComputedStyle(e).color);
    assert.equal(await colour(H.off), 'rgb(128, 128, 128)', 'a disabled button is grey');
    assert.equal(await colour(H.okbtn), 'rgb(0, 0, 0)');
    // The caption's OK button sits at caption.ok; there is no close button.
    const scr = await p.page.locator('#screen').boundingBox();
    const z = Number(await p.page.locator('#screen').getAttribute('data-zoom'));
    const ok = await p.page.locator(`[data-win="${H.popup}"] [data-role="caption-ok"]`).boundingBox();
    assert.deepEqual([ok.x - scr.x, ok.y - scr.y].map((v) => Math.round(v / z)), [190, 62]);
    assert.equal(await p.page.locator(`[data-win="${H.popup}"] [data-role="caption-close"]`).count(), 0);
  });

  test('tray icon is drawn from its RGBA data, with its tip', async () => {
    const tray = p.page.locator('[data-role="tray"]');
    assert.equal(await tray.count(), 1);
    assert.equal(await tray.getAttribute('title'), 'フィクスチャ');
    assert.equal(await tray.getAttribute('data-hwnd'), String(H.main));
    const pixels = await tray.locator('canvas').evaluate((c) => {
      const d = c.getContext('2d').getImageData(0, 0, 16, 16).data;
      return [Array.from(d.slice(0, 4)), Array.from(d.slice(4, 8)), Array.from(d.slice((15 * 16 + 15) * 4, (15 * 16 + 16) * 4))];
    });
    assert.deepEqual(pixels, [[255, 0, 0, 255], [0, 0, 0, 0], [255, 255, 0, 255]]);
    const z = Number(await p.page.locator('#screen').getAttribute('data-zoom'));
    const box = await tray.locator('canvas').boundingBox();
    assert.deepEqual([box.width, box.height], [16 * z, 16 * z]);
    assert.equal(await tray.locator('canvas').evaluate((c) => getComputedStyle(c).imageRendering), 'pixelated');

    // A 32x32 icon still fills only its 16x16 tray slot; a missing icon
    // leaves a placeholder with the tip.
    const next = baseScreen(2);
    const big = Buffer.alloc(32 * 32 * 4, 0xff);
    next.tray[0].icon = { width: 32, height: 32, rgba: big.toString('base64') };
    next.tray.push({ index: 1, hwnd: H.main, pid: 3, id: 8, tip: 'なし', rect: [178, 5, 194, 21], icon: null });
    p.fake.setScreen(next);
    await p.page.waitForSelector('#screen[data-version="2"]');
    const bigBox = await tray.first().locator('canvas').boundingBox();
    assert.deepEqual([bigBox.width, bigBox.height], [16 * z, 16 * z]);
    assert.equal(await tray.first().locator('canvas').evaluate((c) => c.width), 32);
    const empty = p.page.locator('[data-role="tray"][data-tray-index="1"]');
    assert.equal(await empty.getAttribute('title'), 'なし');
    assert.equal(await empty.locator('canvas').count(), 0);
    p.fake.setScreen(baseScreen(3));
    await p.page.waitForSelector('#screen[data-version="3"]');
  });

  test('the input panel shows once, from its window or from the sip field', async () => {
    const withWindow = baseScreen(4);
    withWindow.sip.on = true;
    withWindow.windows.unshift(win(0x600, 'SipWndClass', '', [0, 220, 240, 300]));
    p.fake.setScreen(withWindow);
    await p.page.waitForSelector('#screen[data-version="4"]');
    assert.equal(await p.page.locator('[data-role="sip"]').count(), 1);
    assert.equal((await elementAt(p.page, 120, 260)).win, 0x600);

    const fieldOnly = baseScreen(5);
    fieldOnly.sip = { on: true, rect: [0, 220, 240, 300] };
    p.fake.setScreen(fieldOnly);
    await p.page.waitForSelector('#screen[data-version="5"]');
    assert.equal(await p.page.locator('[data-role="sip"]').count(), 1);

    p.fake.setScreen(baseScreen(6));
    await p.page.waitForSelector('#screen[data-version="6"]');
    assert.equal(await p.page.locator('[data-role="sip"]').count(), 0);
  });

  test('no script errors while drawing', () => {
    assert.deepEqual(p.errors.map(String), []);
  });
});

describe('taskbar by profile', { timeout: 60000 }, () => {
  test('ppc: start flag, foreground title and clock; hpc: スタート button', async () => {
    const long = 'メインの題名はとても長くてトレイのアイコンまで届きそう';
    const ppcScreen = baseScreen(1, 'ppc');
    ppcScreen.windows[2].title = long;
    const ppc = await openPage(ppcScreen);
    try {
      const bar = ppc.page.locator(`[data-win="${H.taskbar}"]`);
      const title = bar.locator('[data-role="taskbar-title"]');
      assert.equal(await title.innerText(), long);
      const [tb, ib] = [await title.boundingBox(), await bar.locator('[data-role="tray"]').boundingBox()];
      assert.ok(tb.x + tb.width <= ib.x, 'the title runs under the tray icon');
      assert.equal(await bar.locator('[data-role="start"]').locator('svg').count(), 1);
      assert.equal(await bar.locator('[data-role="clock"]').innerText(), '12:34');
      assert.equal(await bar.getByText('スタート').count(), 0);
      assert.equal(await ppc.page.locator('#profile').innerText(), 'PPC');
      // The clock does not cover the tray icon next to the right edge.
      const clock = await bar.locator('[data-role="clock"]').boundingBox();
      const icon = await bar.locator('[data-role="tray"]').boundingBox();
      assert.ok(clock.x + clock.width <= icon.x || clock.x >= icon.x + icon.width, 'clock overlaps the tray icon');
    } finally { await ppc.close(); }

    const hpcScreen = baseScreen(1, 'hpc');
    hpcScreen.windows[1] = win(H.taskbar, 'HHTaskBar', '', [0, 294, 240, 320]);
    hpcScreen.tray[0].rect = [190, 299, 206, 315];
    const hpc = await openPage(hpcScreen);
    try {
      const bar = hpc.page.locator(`[data-win="${H.taskbar}"]`);
      assert.equal(await bar.locator('[data-role="start"]').innerText(), 'スタート');
      assert.equal(await bar.locator('[data-role="taskbar-title"]').count(), 0);
      assert.equal(await bar.locator('[data-role="tray"]').count(), 1, 'tray icon inside the taskbar');
    } finally { await hpc.close(); }
  });
});

describe('input', { timeout: 60000 }, () => {
  let p;
  before(async () => { p = await openPage(baseScreen()); });
  after(async () => { await p.close(); });

  test('a click taps the device point under it, at every zoom', async () => {
    // [zoom, offset x, offset y into the screen in CSS pixels, button, device x, device y]
    const cases = [
      [1, 0, 0, 'left', 0, 0], [1, 239, 319, 'left', 239, 319],
      [1.5, 16, 31, 'left', 10, 20], [1.5, 149, 89, 'right', 99, 59], [1.5, 150, 88, 'left', 100, 58],
      [2, 15, 19, 'left', 7, 9], [2, 479, 639, 'right', 239, 319],
    ];
    const expected = [];
    let zoom = null, scr = null;
    for (const [z, ox, oy, button, x, y] of cases) {
      if (z !== zoom) {
        await setZoom(p.page, z);
        [zoom, scr] = [z, await p.page.locator('#screen').boundingBox()];
      }
      await p.page.mouse.click(scr.x + ox, scr.y + oy, { button });
      expected.push({ path: '/api/tap', body: button === 'right' ? { x, y, button: 'right' } : { x, y } });
    }
    assert.deepEqual(await p.fake.nextPosts(expected.length), expected);
    assert.equal(await p.page.evaluate(() => document.activeElement.id), 'screen', 'a click focuses the screen');
  });

  test('keys go out by name while the screen has focus; shortcuts stay with the browser', async () => {
    p.fake.posts.length = 0;
    await p.page.evaluate(() => { window.notReloaded = true; });
    // Focus elsewhere first: keys typed there are not the device's.
    await p.page.locator('#profile').click();
    await p.page.keyboard.press('q');
    await p.page.locator('#screen').focus();
    const presses = [
      ['Enter', 'Enter'], ['Escape', 'Escape'], ['Tab', 'Tab'], ['ArrowUp', 'Up'], ['ArrowDown', 'Down'],
      ['ArrowLeft', 'Left'], ['ArrowRight', 'Right'], ['Backspace', 'Backspace'], ['Delete', 'Delete'],
      ['Space', 'Space'], ['Home', 'Home'], ['End', 'End'], ['a', 'a'], ['Shift+B', 'B'], ['7', '7'],
      ['Control+r', null], ['Control+a', null], ['Alt+ArrowLeft', null], ['F5', null], ['Shift', null],
      ['z', 'z'],
    ];
    for (const [key] of presses) await p.page.keyboard.press(key);
    const want = presses.filter(([, name]) => name).map(([, key]) => ({ path: '/api/key', body: { key } }));
    assert.deepEqual(await p.fake.nextPosts(want.length), want);
    assert.equal(await p.page.evaluate(() => document.activeElement.id), 'screen', 'Tab kept focus on the screen');
    assert.equal(await p.page.evaluate(() => window.notReloaded), true, 'the page reloaded');
  });
});

describe('updates', { timeout: 60000 }, () => {
  test('the page follows the screen by long polling, without reloading or busy polling', async () => {
    const p = await openPage(baseScreen(5));
    try {
      await p.page.evaluate(() => { window.notReloaded = true; });
      // Idle: the first request, then one long poll held by the device.
      await p.fake.waitFor(() => p.fake.held.length === 1, 10000, 'a held poll');
      assert.deepEqual(p.fake.screenRequests, ['?delta=1', '?delta=1&since=5']);
      const next = baseScreen(6);
      next.windows[0].title = '新しい題';
      next.windows[0].caption.rect = [21, 61, 219, 79];
      p.fake.setScreen(next);
      await p.page.waitForSelector(`[data-hwnd="${H.popup}"][data-text="新しい題"]`, { timeout: 10000 });
      assert.equal(await p.page.locator('[data-text="ポップアップ"]').count(), 0, 'the old title is gone');
      assert.equal(await p.page.evaluate(() => window.notReloaded), true);
      await p.fake.waitFor(() => p.fake.screenRequests.at(-1) === '?delta=1&since=6', 5000, 'next poll asks since=6');
      // And nothing in between: one poll per version, each held.
      assert.deepEqual(p.fake.screenRequests, ['?delta=1', '?delta=1&since=5', '?delta=1&since=6']);
    } finally { await p.close(); }
  });

  test('a long poll that ends with the same version still moves the clock', async () => {
    const p = await openPage(baseScreen(3));
    try {
      await p.fake.waitFor(() => p.fake.held.length === 1, 10000, 'a held poll');
      const later = baseScreen(3);
      later.clock = '12:35';
      p.fake.setScreen(later);
      await p.page.waitForSelector('[data-role="clock"][data-text="12:35"]', { timeout: 10000 });
    } finally { await p.close(); }
  });

  test('patches redraw the windows they change and keep the rest; a patch of the version alone redraws nothing', async () => {
    // The device's answers: a whole screen with its icon named by a hash, then patches of it.
    const whole = baseScreen(5);
    const pixels = whole.tray[0].icon;
    whole.tray[0].icon = { hash: 'h1', width: 16, height: 16 };
    const p = await openPage({ id: 'a', version: 5, icons: { h1: pixels }, screen: whole });
    const trayIcon = '[data-role="tray"] canvas';
    // Marks every window element drawn now; after the next patch, which of them are still there.
    const mark = () => p.page.evaluate(() => { window.marked = new Set(document.querySelectorAll('[data-win]')); });
    const kept = (hwnds) => p.page.evaluate((hs) => hs.filter((h) => window.marked.has(document.querySelector(`[data-win="${h}"]`))), hwnds);
    let id = 'a', version = 5;
    const patch = async (ops) => {
      const base = id;
      id = `v${++version}`;
      await mark();
      p.fake.setScreen({ id, version, base, icons: {}, patch: [{ op: 'replace', path: '/version', value: version }, ...ops] });
      await p.page.waitForSelector(`#screen[data-version="${version}"]`);
      await p.fake.waitFor(() => p.fake.screenRequests.at(-1) === `?delta=1&since=${version}&base=${id}`, 5000, `the next poll from ${id}`);
    };
    const popupCaption = { rect: [21, 161, 219, 179], ok: [190, 162, 216, 178], close: null };
    // [what, patch, windows drawn anew, windows kept as they were, what the page shows then]
    const cases = [
      ['the version alone', [], [], [H.popup, H.taskbar, H.main, H.amp, H.desktop], async () => {}],
      ["a control's text", [{ op: 'replace', path: '/windows/2/children/2/title', value: '真ん中' }],
        [H.center], [H.popup, H.taskbar, H.main, H.amp, H.right, H.clipped, H.desktop], async () => {
          assert.equal(await text(p.page, H.center).innerText(), '真ん中');
          assert.equal(await p.page.locator('[data-text="中央"]').count(), 0, 'the old text is gone');
        }],
      ['the focus', [{ op: 'replace', path: '/focus', value: H.okbtn }],
        [H.pwd, H.okbtn], [H.main, H.amp, H.check, H.popup], async () => {
          assert.equal(await p.page.locator(`[data-win="${H.okbtn}"] .btn-push.focused`).count(), 1);
          assert.equal(await p.page.locator('.caret').count(), 0, 'the caret left the field');
        }],
      ["the foreground window's title", [{ op: 'replace', path: '/windows/2/title', value: '新メイン' }],
        [H.main, H.taskbar], [H.amp, H.clipped, H.popup, H.desktop], async () => {
          assert.equal(await p.page.locator('[data-role="taskbar-title"]').innerText(), '新メイン');
        }],
      ['the clock', [{ op: 'replace', path: '/clock', value: '12:35' }], [H.taskbar], [H.main, H.popup], async () => {
        assert.equal(await p.page.locator('[data-role="clock"]').innerText(), '12:35');
        assert.equal(await p.page.locator(trayIcon).count(), 1, 'the icon drawn again from the pixels the page keeps');
      }],
      ['a window moved down', [
        { op: 'replace', path: '/windows/0/rect', value: [20, 160, 220, 240] },
        { op: 'replace', path: '/windows/0/client', value: [21, 179, 219, 239] },
        { op: 'replace', path: '/windows/0/caption', value: popupCaption }],
      [H.popup], [H.main, H.under, H.taskbar], async () => {
        // Where it was, what lies beneath shows; it shows where it went.
        assert.equal((await elementAt(p.page, 100, 108)).hwnd, H.under);
        assert.equal((await elementAt(p.page, 100, 70)).win, H.main);
        assert.equal((await elementAt(p.page, 100, 170)).hwnd, H.popup);
      }],
      ['a control hidden', [{ op: 'replace', path: '/windows/2/children/0/visible', value: false }],
        [], [H.main, H.noprefix, H.popup], async () => {
          assert.equal(await p.page.locator(`[data-win="${H.amp}"]`).count(), 0);
          assert.equal((await elementAt(p.page, 10, 38)).win, H.main);
        }],
      ['a window opened on top', [{ op: 'add', path: '/windows/0', value: win(0x300, 'Dialog', '新しい窓', [0, 100, 120, 130],
        { style: WS_POPUP >>> 0, children: [child(0x301, 'STATIC', '上', [2, 102, 100, 128])] }) }],
      [0x300, 0x301], [H.popup, H.main, H.under], async () => {
        assert.equal((await elementAt(p.page, 40, 108)).hwnd, 0x301, 'the new window covers the static beneath');
      }],
      ['a window closed', [{ op: 'remove', path: '/windows/1' }], [], [0x300, H.main, H.taskbar], async () => {
        assert.equal(await p.page.locator(`[data-win="${H.popup}"]`).count(), 0);
        assert.equal(await p.page.locator('[data-text="ポップアップ"]').count(), 0);
        assert.equal((await elementAt(p.page, 150, 170)).win, H.main, 'nothing left where it was');
      }],
      ['the input panel raised', [
        { op: 'add', path: '/windows/0', value: win(0x600, 'SipWndClass', '', [0, 240, 240, 320]) },
        { op: 'replace', path: '/sip', value: { on: true, rect: [0, 240, 240, 320], caps: false,
          keys: [{ text: 'CAP', rect: [0, 240, 40, 260] }, { text: 'a', rect: [40, 240, 80, 260] }] } }],
      [0x600], [H.main, H.taskbar, 0x300], async () => {
        assert.deepEqual(await p.page.locator('[data-role="sip-key"]').allInnerTexts(), ['CAP', 'a']);
        assert.equal(await p.page.locator('.sip-key.on').count(), 0);
      }],
      ["the panel's caps key", [{ op: 'replace', path: '/sip/caps', value: true }], [0x600], [H.main, H.taskbar, 0x300], async () => {
        assert.deepEqual(await p.page.locator('.sip-key.on').allInnerTexts(), ['CAP']);
      }],
    ];
    try {
      await p.page.locator(trayIcon).waitFor();
      await p.fake.waitFor(() => p.fake.held.length === 1, 10000, 'a held poll');
      for (const [what, ops, drawnAnew, same, check] of cases) {
        await patch(ops);
        assert.deepEqual(await kept(same), same, `${what}: windows kept`);
        assert.deepEqual(await kept(drawnAnew), [], `${what}: windows drawn anew`);
        await check();
      }
      // A whole screen after the patches shows just what it holds.
      p.fake.setScreen({ id: 'z', version: 20, icons: {}, screen: { ...baseScreen(20), tray: [] } });
      await p.page.waitForSelector('#screen[data-version="20"]');
      assert.equal(await text(p.page, H.popup).innerText(), 'ポップアップ');
      assert.equal(await p.page.locator('[data-win="768"]').count(), 0);
      assert.equal(await text(p.page, H.center).innerText(), '中央');
      assert.deepEqual(p.errors, []);
    } finally { await p.close(); }
  });

  test('the indicator shows a lost connection and its recovery', async () => {
    const p = await openPage(baseScreen(1));
    try {
      assert.equal(await p.page.locator('#conn').getAttribute('class'), 'conn conn-ok');
      p.fake.failHeld(503);
      await p.page.waitForSelector('#conn.conn-down', { timeout: 10000 });
      await p.page.waitForSelector('#conn.conn-ok', { timeout: 10000 });
      // What was drawn stays on screen meanwhile.
      assert.equal(await text(p.page, H.popup).innerText(), 'ポップアップ');
    } finally { await p.close(); }
  });

  test('a refused or missing token is reported', async () => {
    for (const token of ['wrong', '']) {
      const p = await openPage(baseScreen(1), { token });
      try {
        await p.page.waitForSelector('#conn.conn-down', { timeout: 10000 });
        assert.match(await p.page.locator('#message').innerText(), /token/);
        assert.equal(await p.page.locator('[data-win]').count(), 0);
      } finally { await p.close(); }
    }
  });

  test('the zoom starts at 1.5x and is remembered', async () => {
    // A page whose last user chose 2x: a new load forgets it.
    const { page, close } = await openPage(baseScreen(1), { zoom: 2 });
    try {
      await page.goto(`${ORIGIN}/?token=${TOKEN}`);
      await page.waitForSelector('#screen[data-version="1"]');
      assert.equal(await page.locator('#zoom').inputValue(), '1.5');
      assert.equal((await page.locator('#screen').boundingBox()).width, 360);
      await setZoom(page, 2);
      await keepStorage(page);
      await page.reload();
      await page.waitForSelector('#screen[data-version="1"]');
      assert.equal(await page.locator('#zoom').inputValue(), '2');
      assert.equal((await page.locator('#screen').boundingBox()).width, 480);
    } finally { await close(); }
  });
});

describe('list view, tree view and menu', { timeout: 60000 }, () => {
  test('their state is drawn', async () => {
    const s = baseScreen(1);
    s.windows.unshift(win(0x300, '#32768', '', [100, 40, 200, 100], {
      style: WS_POPUP >>> 0, client: [101, 41, 199, 99],
      state: { items: [
        { text: '開く(&O)\tCtrl+O', separator: false, grayed: false, highlighted: true, rect: [101, 41, 199, 59] },
        { text: '', separator: true, grayed: false, highlighted: false, rect: [101, 59, 199, 65] },
        { text: '閉じる', separator: false, grayed: true, highlighted: false, rect: [101, 65, 199, 83] },
      ] },
    }));
    s.windows.find((w) => w.hwnd === H.main).children.unshift(
      child(0x400, 'SysListView32', '', [0, 30, 240, 100], 0, { state: {
        mode: 'report', top: 1,
        columns: [{ text: '名前', width: 120, fmt: 0 }, { text: 'サイズ', width: 60, fmt: 1 }],
        items: [{ texts: ['scrolled', '0'], selected: false }, { texts: ['alpha', '12'], selected: false },
                { texts: ['beta', '345'], selected: true }],
      } }),
      child(0x500, 'SysTreeView32', '', [0, 100, 240, 160], 0, { state: { items: [
        { text: 'ルート', depth: 0, expanded: true, hasChildren: true, selected: false },
        { text: '子', depth: 1, expanded: false, hasChildren: false, selected: true },
      ] } }),
    );
    const p = await openPage(s, { zoom: 1 });
    try {
      const lv = p.page.locator('[data-win="1024"]');
      assert.deepEqual(await lv.locator('[data-role="lv-column"]').allInnerTexts(), ['名前', 'サイズ']);
      // Rows start at "top"; the selected row is highlighted.
      assert.deepEqual(await lv.locator('.lv-row').evaluateAll((rows) =>
        rows.map((r) => [...r.querySelectorAll('[data-role="lv-item"]')].map((c) => c.textContent).concat(r.classList.contains('selected')))),
      [['alpha', '12', false], ['beta', '345', true]]);
      assert.equal(await lv.locator('[data-text="345"]').evaluate((e) => getComputedStyle(e).textAlign), 'right');
      assert.equal((await lv.locator('[data-text="alpha"]').boundingBox()).width, 120);

      const tv = p.page.locator('[data-win="1280"]');
      assert.deepEqual(await tv.locator('[data-role="tv-item"]').allInnerTexts(), ['ルート', '子']);
      const [rootX, childX] = await tv.locator('[data-role="tv-item"]').evaluateAll((els) => els.map((e) => e.getBoundingClientRect().x));
      assert.ok(childX > rootX, 'child row indented');
      assert.match(await tv.locator('.tv-row').nth(1).getAttribute('class'), /selected/);

      const menu = p.page.locator('[data-win="768"]');
      const items = menu.locator('.menu-item');
      assert.equal(await items.count(), 2);
      assert.equal(await menu.locator('.menu-sep').count(), 1);
      assert.match(await items.nth(0).getAttribute('class'), /highlighted/);
      assert.match(await items.nth(1).getAttribute('class'), /grayed/);
      assert.equal(await items.nth(0).locator('.menu-text').innerText(), '開く(O)');
      assert.equal(await items.nth(0).locator('.menu-acc').innerText(), 'Ctrl+O');
      const scr = await p.page.locator('#screen').boundingBox();
      const b = await items.nth(1).boundingBox();
      assert.deepEqual([b.x - scr.x, b.y - scr.y, b.width, b.height], [101, 65, 98, 18]);
      assert.deepEqual(p.errors.map(String), []);
    } finally { await p.close(); }
  });

  test('a tree draws its lines and buttons, and a view that does not fit its scroll bar', async () => {
    const s = baseScreen(1);
    s.windows.find((w) => w.hwnd === H.main).children.unshift(
      child(0x600, 'SysTreeView32', '', [0, 100, 240, 180], 0, { state: {
        itemHeight: 16, indent: 12, buttons: true, lines: true, linesAtRoot: true,
        vscroll: { pos: 0, page: 5, total: 9, width: 13, thumb: [13, 30] },
        items: [
          { text: 'ルート', depth: 0, expanded: true, hasChildren: true, first: true, last: false, levels: '' },
          { text: 'A', depth: 1, expanded: false, hasChildren: true, first: false, last: false, levels: '1' },
          { text: 'B', depth: 1, expanded: true, hasChildren: true, first: false, last: true, levels: '1' },
          { text: 'B1', depth: 2, expanded: false, hasChildren: false, first: false, last: true, levels: '10' },
          { text: 'C', depth: 0, expanded: false, hasChildren: false, first: false, last: true, levels: '' },
        ] } }),
      child(0x700, 'SysListView32', '', [0, 30, 240, 100], 0, { state: {
        mode: 'list', top: 0, itemHeight: 16, columnWidth: 113, items: [{ texts: ['one.txt'], selected: false }] } }),
    );
    const p = await openPage(s, { zoom: 1 });
    try {
      const tv = p.page.locator('[data-win="1536"]');
      // Every row has its connecting lines; the rows with children a button, + or -.
      assert.equal(await tv.locator('.tv-lines').count(), 5);
      assert.equal(await tv.locator('.tv-box').count(), 3);
      const paths = await tv.locator('.tv-lines path').evaluateAll((els) => els.map((e) => e.getAttribute('d')));
      // The first root row's line starts at its middle; A's goes on down to B; B's ends at its
      // middle; B1 carries the root level's line on to C and its own elbow.
      assert.equal(paths[0], 'M6.5 8.5 V16 M6.5 8.5 H12');
      assert.equal(paths[1], 'M6.5 0 V16 M18.5 0 V16 M18.5 8.5 H24');
      assert.equal(paths[2], 'M6.5 0 V16 M18.5 0 V8.5 M18.5 8.5 H24');
      assert.equal(paths[3], 'M6.5 0 V16 M30.5 0 V8.5 M30.5 8.5 H36');
      assert.equal(paths[4], 'M6.5 0 V8.5 M6.5 8.5 H12');
      const boxes = await tv.locator('.tv-box path').evaluateAll((els) => els.map((e) => e.getAttribute('d')));
      assert.deepEqual(boxes.map((d) => d.includes('V')), [false, true, false]);
      // The bar at the right edge: arrows and the thumb where the device put them.
      const bar = tv.locator('[data-role="vscroll"]');
      const scr = await p.page.locator('#screen').boundingBox();
      const b = await bar.boundingBox();
      assert.deepEqual([b.x - scr.x, b.y - scr.y, b.width, b.height], [227, 100, 13, 80]);
      const t = await bar.locator('.vs-thumb').boundingBox();
      assert.deepEqual([t.y - scr.y, t.height], [113, 30]);
      assert.equal(await bar.locator('.vs-arrow').count(), 2);
      // The rows stop at the bar; the list whose item fits has none.
      const row = await tv.locator('.tv-row').first().boundingBox();
      assert.equal(row.x + row.width - scr.x, 227);
      assert.equal(await p.page.locator('[data-win="1792"] [data-role="vscroll"]').count(), 0);
      assert.deepEqual(p.errors.map(String), []);
    } finally { await p.close(); }
  });
});
