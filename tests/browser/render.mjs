// The screen page against fixture screens served by a fake device, in
// Chromium: where things land and what a person sees at a point, the pen
// and keys, the page's line to the device, and the zoom. What each window
// draws is tested under node alone (unit/render.test.mjs).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { H, ORIGIN, SHOWN_TEXTS, TOKEN, baseScreen, patchAnswers, treeScreen, viewsScreen, win } from './fixtures.mjs';
import { elementAt, keepStorage, openPage, setZoom, text, zoomOf } from './fixturepage.mjs';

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
    const cases = SHOWN_TEXTS;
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

  test('clipping and z-order', async () => {
    // The popup (first in the list) covers the static beneath it.
    assert.equal((await elementAt(p.page, 100, 108)).win, H.popup);
    assert.equal((await elementAt(p.page, 100, 70)).hwnd, H.popup, 'caption title on top');
    // The clipped child shows inside its panel, not past the panel's edge.
    assert.equal((await elementAt(p.page, 70, 270)).hwnd, H.clipped);
    assert.equal((await elementAt(p.page, 150, 270)).win, H.main);
  });

  test("a disabled button is grey; the caption's OK button sits where the device put it", async () => {
    const colour = (hwnd) => text(p.page, hwnd).evaluate((e) => getComputedStyle(e).color);
    assert.equal(await colour(H.off), 'rgb(128, 128, 128)', 'a disabled button is grey');
    assert.equal(await colour(H.okbtn), 'rgb(0, 0, 0)');
    // The caption's OK button sits at caption.ok.
    const scr = await p.page.locator('#screen').boundingBox();
    const z = Number(await p.page.locator('#screen').getAttribute('data-zoom'));
    const ok = await p.page.locator(`[data-win="${H.popup}"] [data-role="caption-ok"]`).boundingBox();
    assert.deepEqual([ok.x - scr.x, ok.y - scr.y].map((v) => Math.round(v / z)), [190, 62]);
  });

  test('tray icon is drawn from its RGBA data, pixel for pixel', async () => {
    const tray = p.page.locator('[data-role="tray"]');
    const pixels = await tray.locator('canvas').evaluate((c) => {
      const d = c.getContext('2d').getImageData(0, 0, 16, 16).data;
      return [Array.from(d.slice(0, 4)), Array.from(d.slice(4, 8)), Array.from(d.slice((15 * 16 + 15) * 4, (15 * 16 + 16) * 4))];
    });
    assert.deepEqual(pixels, [[255, 0, 0, 255], [0, 0, 0, 0], [255, 255, 0, 255]]);
    const z = Number(await p.page.locator('#screen').getAttribute('data-zoom'));
    const box = await tray.locator('canvas').boundingBox();
    assert.deepEqual([box.width, box.height], [16 * z, 16 * z]);
    assert.equal(await tray.locator('canvas').evaluate((c) => getComputedStyle(c).imageRendering), 'pixelated');

    // A 32x32 icon still fills only its 16x16 tray slot.
    const next = baseScreen(2);
    const big = Buffer.alloc(32 * 32 * 4, 0xff);
    next.tray[0].icon = { width: 32, height: 32, rgba: big.toString('base64') };
    p.fake.setScreen(next);
    await p.page.waitForSelector('#screen[data-version="2"]');
    const bigBox = await tray.first().locator('canvas').boundingBox();
    assert.deepEqual([bigBox.width, bigBox.height], [16 * z, 16 * z]);
    p.fake.setScreen(baseScreen(3));
    await p.page.waitForSelector('#screen[data-version="3"]');
  });

  test("the input panel's window lies on top", async () => {
    const withWindow = baseScreen(4);
    withWindow.sip.on = true;
    withWindow.windows.unshift(win(0x600, 'SipWndClass', '', [0, 220, 240, 300]));
    p.fake.setScreen(withWindow);
    await p.page.waitForSelector('#screen[data-version="4"]');
    assert.equal((await elementAt(p.page, 120, 260)).win, 0x600);
    p.fake.setScreen(baseScreen(6));
    await p.page.waitForSelector('#screen[data-version="6"]');
  });

  test('no script errors while drawing', () => {
    assert.deepEqual(p.errors.map(String), []);
  });
});

describe('the Pocket PC taskbar', { timeout: 60000 }, () => {
  test("the title runs up to the tray icon, and the clock beside it covers neither", async () => {
    const ppcScreen = baseScreen(1, 'ppc');
    ppcScreen.windows[2].title = 'メインの題名はとても長くてトレイのアイコンまで届きそう';
    const ppc = await openPage(ppcScreen);
    try {
      const bar = ppc.page.locator(`[data-win="${H.taskbar}"]`);
      const title = bar.locator('[data-role="taskbar-title"]');
      const [tb, ib] = [await title.boundingBox(), await bar.locator('[data-role="tray"]').boundingBox()];
      assert.ok(tb.x + tb.width <= ib.x, 'the title runs under the tray icon');
      assert.equal(await ppc.page.locator('#profile').innerText(), 'PPC');
      // The clock does not cover the tray icon next to the right edge.
      const clock = await bar.locator('[data-role="clock"]').boundingBox();
      const icon = await bar.locator('[data-role="tray"]').boundingBox();
      assert.ok(clock.x + clock.width <= icon.x || clock.x >= icon.x + icon.width, 'clock overlaps the tray icon');
    } finally { await ppc.close(); }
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
    assert.ok(await p.page.evaluate(() => !!document.activeElement.closest('#screen')), 'a click focuses the screen');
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
    assert.ok(await p.page.evaluate(() => !!document.activeElement.closest('#screen')), 'Tab kept focus on the screen');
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

  test('the page follows patches, each against the screen it has; a patch of the version alone redraws nothing', async () => {
    const [first, ...steps] = patchAnswers();
    const p = await openPage(first.answer);
    // Marks every window element drawn now; after the next patch, which of them are still there.
    const mark = () => p.page.evaluate(() => { window.marked = new Set(document.querySelectorAll('[data-win]')); });
    const kept = (hwnds) => p.page.evaluate((hs) => hs.filter((h) => window.marked.has(document.querySelector(`[data-win="${h}"]`))), hwnds);
    // What a person sees at points after some of the steps (which windows
    // each step draws anew is unit/render.test.mjs's).
    const checks = {
      'the version alone': async () => {
        const all = [H.popup, H.taskbar, H.main, H.amp, H.desktop];
        assert.deepEqual(await kept(all), all, 'nothing drawn anew');
      },
      'a window moved down': async () => {
        // Where it was, what lies beneath shows; it shows where it went.
        assert.equal((await elementAt(p.page, 100, 108)).hwnd, H.under);
        assert.equal((await elementAt(p.page, 100, 70)).win, H.main);
        assert.equal((await elementAt(p.page, 100, 170)).hwnd, H.popup);
      },
      'a control hidden': async () => {
        assert.equal((await elementAt(p.page, 10, 38)).win, H.main);
      },
      'a window opened on top': async () => {
        assert.equal((await elementAt(p.page, 40, 108)).hwnd, 0x301, 'the new window covers the static beneath');
      },
      'a window closed': async () => {
        assert.equal((await elementAt(p.page, 150, 170)).win, H.main, 'nothing left where it was');
      },
    };
    try {
      await p.page.locator('[data-role="tray"] canvas').waitFor();
      await p.fake.waitFor(() => p.fake.held.length === 1, 10000, 'a held poll');
      for (const { what, answer } of steps) {
        await mark();
        p.fake.setScreen(answer);
        await p.page.waitForSelector(`#screen[data-version="${answer.version}"]`);
        await p.fake.waitFor(() => p.fake.screenRequests.at(-1) === `?delta=1&since=${answer.version}&base=${answer.id}`, 5000,
          `${what}: the next poll from ${answer.id}`);
        if (checks[what]) await checks[what]();
      }
      // A whole screen after the patches shows just what it holds.
      p.fake.setScreen({ id: 'z', version: 20, icons: {}, screen: { ...baseScreen(20), tray: [] } });
      await p.page.waitForSelector('#screen[data-version="20"]');
      assert.equal(await text(p.page, H.popup).innerText(), 'ポップアップ');
      assert.deepEqual(p.errors, []);
    } finally { await p.close(); }
  });

  test('the indicator shows a lost connection and its recovery', async () => {
    const p = await openPage(baseScreen(1));
    try {
      assert.equal(await p.page.locator('#conn').getAttribute('class'), 'conn conn-ok');
      assert.equal(await p.page.locator('#screen-stopped').isVisible(), false);
      p.fake.failHeld(503);
      // Meanwhile the screen is greyed and says that the device is not running.
      await p.page.waitForSelector('#conn.conn-lost', { timeout: 10000 });
      await p.page.waitForSelector('#screen.stopped #screen-stopped:not([hidden])', { timeout: 10000 });
      assert.match(await p.page.locator('#screen-stopped').innerText(), /not running/);
      await p.page.waitForSelector('#conn.conn-ok', { timeout: 10000 });
      assert.equal(await p.page.locator('#screen.stopped').count(), 0, 'the screen comes back');
      assert.equal(await p.page.locator('#screen-stopped').isVisible(), false);
      // What was drawn stays on screen all along.
      assert.equal(await text(p.page, H.popup).innerText(), 'ポップアップ');
    } finally { await p.close(); }
  });

  test('a refused or missing token is reported', async () => {
    for (const token of ['wrong', '']) {
      const p = await openPage(baseScreen(1), { token });
      try {
        await p.page.waitForSelector('#conn.conn-down', { timeout: 10000 });
        assert.match(await p.page.locator('#message').innerText(), /token/);
        assert.equal(await p.page.locator('#screen-stopped').isVisible(), false, 'a refused page is no stopped device');
        assert.equal(await p.page.locator('[data-win]').count(), 0);
      } finally { await p.close(); }
    }
  });

  test('the zoom starts at fit, and a chosen one is remembered', async () => {
    // A page whose last user chose 2x: a new load forgets it.
    const { page, close } = await openPage(baseScreen(1), { zoom: 2 });
    try {
      await page.goto(`${ORIGIN}/?token=${TOKEN}`);
      await page.waitForSelector('#screen[data-version="1"]');
      assert.equal(await page.locator('#zoom').inputValue(), 'fit');
      const z = await zoomOf(page);
      assert.ok(Number.isInteger(z) && z >= 1, `fit chose ${z}`);
      assert.equal((await page.locator('#screen').boundingBox()).width, 240 * z);
      for (const [choice, width] of [['1.5', 360], ['fit', 240 * z]]) {
        await setZoom(page, choice);
        await keepStorage(page);
        await page.reload();
        await page.waitForSelector('#screen[data-version="1"]');
        assert.equal(await page.locator('#zoom').inputValue(), choice);
        assert.equal((await page.locator('#screen').boundingBox()).width, width, choice);
      }
    } finally { await close(); }
  });
});

describe('list view, tree view and menu', { timeout: 60000 }, () => {
  test('their rows, columns and items lie where the device put them', async () => {
    const p = await openPage(viewsScreen(), { zoom: 1 });
    try {
      const lv = p.page.locator('[data-win="1024"]');
      assert.equal(await lv.locator('[data-text="345"]').evaluate((e) => getComputedStyle(e).textAlign), 'right');
      assert.equal((await lv.locator('[data-text="alpha"]').boundingBox()).width, 120);
      const tv = p.page.locator('[data-win="1280"]');
      const [rootX, childX] = await tv.locator('[data-role="tv-item"]').evaluateAll((els) => els.map((e) => e.getBoundingClientRect().x));
      assert.ok(childX > rootX, 'child row indented');
      const scr = await p.page.locator('#screen').boundingBox();
      const b = await p.page.locator('[data-win="768"] .menu-item').nth(1).boundingBox();
      assert.deepEqual([b.x - scr.x, b.y - scr.y, b.width, b.height], [101, 65, 98, 18]);
      assert.deepEqual(p.errors.map(String), []);
    } finally { await p.close(); }
  });

  test("a view that does not fit has its scroll bar at the right edge, and its rows stop there", async () => {
    const p = await openPage(treeScreen(), { zoom: 1 });
    try {
      const tv = p.page.locator('[data-win="1536"]');
      // The bar at the right edge: arrows and the thumb where the device put them.
      const bar = tv.locator('[data-role="vscroll"]');
      const scr = await p.page.locator('#screen').boundingBox();
      const b = await bar.boundingBox();
      assert.deepEqual([b.x - scr.x, b.y - scr.y, b.width, b.height], [227, 100, 13, 80]);
      const t = await bar.locator('.vs-thumb').boundingBox();
      assert.deepEqual([t.y - scr.y, t.height], [113, 30]);
      const row = await tv.locator('.tv-row').first().boundingBox();
      assert.equal(row.x + row.width - scr.x, 227);
      assert.deepEqual(p.errors.map(String), []);
    } finally { await p.close(); }
  });
});
