// The page's zoom against fixture screens of each profile's size: "fit"
// draws the screen as large as the window holds it, by a whole factor where
// one fits, centred, again when the window changes size; and at every zoom,
// fit or fixed, a click taps the device pixel under it.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { baseScreen } from './fixtures.mjs';
import { openPage, setZoom, zoomOf } from './fixturepage.mjs';

const SIZES = { ppc: [240, 320], pspc: [240, 320], hpc: [640, 240] };
// Browser windows: small (the Handheld PC does not fit at 1x), a 900-pixel
// wide one, and a large one.
const WINDOWS = [{ width: 480, height: 380 }, { width: 900, height: 700 }, { width: 1400, height: 1100 }];

function profileScreen(profile, version = 1) {
  const [width, height] = SIZES[profile];
  return { ...baseScreen(version, profile), width, height };
}

// The stage's room (inside its padding) and the screen's box, in page pixels.
const boxes = (page) => page.evaluate(() => {
  const stage = document.getElementById('stage');
  const cs = getComputedStyle(stage);
  const s = stage.getBoundingClientRect(), r = document.getElementById('screen').getBoundingClientRect();
  const left = s.left + parseFloat(cs.paddingLeft), top = s.top + parseFloat(cs.paddingTop);
  return {
    room: { left, top, width: stage.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight),
            height: stage.clientHeight - parseFloat(cs.paddingTop) - parseFloat(cs.paddingBottom) },
    screen: { left: r.left, top: r.top, width: r.width, height: r.height },
  };
});

// A whole page pixel inside device pixel x of a screen whose box starts at
// `left` drawn at factor z (none when the pixel is narrower than a page
// pixel and holds none): clicks land on whole page pixels.
function pagePixel(x, left, z) {
  const p = Math.ceil(left + x * z - 1e-9);
  return p < left + (x + 1) * z ? p : null;
}

// The device pixel from x inwards (of a screen `size` wide) nearest to it
// that holds a whole page pixel, and that page pixel.
function tappable(x, size, left, z) {
  const step = x > size / 2 ? -1 : 1;
  for (let d = x; ; d += step) {
    const p = pagePixel(d, left, z);
    if (p !== null) return [d, p];
  }
}

// After a change of the window's size: once the page has laid out and
// painted again (the zoom fits in the layout's resize step).
const settled = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe('the fit zoom, per profile', { timeout: 90000 }, () => {
  for (const profile of Object.keys(SIZES)) {
    test(`${profile}: the largest whole factor that fits, centred, again at each window size`, async () => {
      const [w, h] = SIZES[profile];
      const p = await openPage(profileScreen(profile), { viewport: WINDOWS[0] });
      try {
        for (const viewport of WINDOWS) {
          await p.page.setViewportSize(viewport);
          await settled(p.page);
          const z = await zoomOf(p.page);
          const { room, screen } = await boxes(p.page);
          const most = Math.min(room.width / w, room.height / h);
          const what = `${profile} in ${viewport.width}x${viewport.height}: zoom ${z} of at most ${most}`;
          if (most >= 1) assert.equal(z, most >= 1.5 && most < 2 ? 1.5 : Math.floor(most), what);
          else assert.ok(z < 1 && z > most - 0.01, what);
          // (Layout rounds to 1/64 of a pixel.)
          assert.ok(Math.abs(screen.width - w * z) < 0.05 && Math.abs(screen.height - h * z) < 0.05,
            `${what}: drawn ${screen.width}x${screen.height}`);
          assert.ok(screen.width <= room.width && screen.height <= room.height, `${what}: fits`);
          // Centred on whole pixels.
          for (const [start, size, roomStart, roomSize] of [[screen.left, screen.width, room.left, room.width],
            [screen.top, screen.height, room.top, room.height]]) {
            const before = start - roomStart, after = roomStart + roomSize - (start + size);
            // The margins are whole pixels: they differ by a pixel at most, less than two for a fraction of a pixel wide.
            assert.ok(Math.abs(before - after) < (Number.isInteger(z) ? 1.01 : 2), `${what}: centred (${before} and ${after})`);
            if (Number.isInteger(z)) assert.ok(Number.isInteger(start), `${what}: on a whole pixel (${start})`);
          }
        }
        // The Handheld PC fits a 900-pixel-wide window at once.
        if (profile === 'hpc') {
          await p.page.setViewportSize(WINDOWS[1]);
          await settled(p.page);
          assert.equal(await zoomOf(p.page), 1);
          const { screen } = await boxes(p.page);
          assert.ok(screen.left >= 0 && screen.left + screen.width <= 900, 'the whole screen in view');
        }
        // The panels beside the screen leave it less room: it fits again.
        await p.page.setViewportSize(WINDOWS[2]);
        await settled(p.page);
        let wide = await zoomOf(p.page);
        for (const toggle of ['#inspect', '#messages-toggle']) {
          await p.page.locator(toggle).click();
          await settled(p.page);
          assert.ok((await p.page.locator('#side').boundingBox()).width > 0, `${toggle}: the panel shows`);
          const { room, screen } = await boxes(p.page);
          assert.ok(screen.width <= room.width && screen.height <= room.height, `${profile}: fits beside ${toggle}`);
          assert.ok(await zoomOf(p.page) <= wide);
          wide = await zoomOf(p.page);
        }
        // Both panels beside it in a window 1100 pixels wide leave room for a whole factor.
        await p.page.setViewportSize({ width: 1100, height: 800 });
        await settled(p.page);
        assert.equal(await zoomOf(p.page), profile === 'hpc' ? 1 : 2, `${profile} beside both panels at 1100 x 800`);
        const side = await p.page.locator('#side').boundingBox();
        assert.ok(side.x + side.width <= 1100, 'the side within the window');
        // In a window that holds the screen at 1x but not the panels at their width
        // too, the panels narrow: the screen stays at 1x.
        await p.page.setViewportSize({ width: w + 32 + 240, height: 800 });
        await settled(p.page);
        assert.ok(await zoomOf(p.page) >= 1, `${profile} beside both panels at ${w + 32 + 240} wide`);
        const narrowed = await p.page.locator('#side').boundingBox();
        assert.ok(narrowed.width < 380 && narrowed.x + narrowed.width <= w + 32 + 240 + 1, 'the panels narrowed');
        assert.deepEqual(p.errors.map(String), []);
      } finally { await p.close(); }
    });
  }
});

describe('taps at every zoom, per profile', { timeout: 90000 }, () => {
  // [window, zoom chosen]: fit below 1x, at 1x, at 2x and more; fixed.
  const zooms = [[WINDOWS[0], 'fit'], [WINDOWS[1], 'fit'], [WINDOWS[2], 'fit'], [WINDOWS[2], '1.5'], [WINDOWS[2], '2']];
  for (const profile of Object.keys(SIZES)) {
    test(`${profile}: a click taps the device pixel under it`, async () => {
      const [w, h] = SIZES[profile];
      const p = await openPage(profileScreen(profile), { viewport: WINDOWS[0] });
      try {
        const points = [[0, 0], [w - 1, h - 1], [Math.floor(w / 2), Math.floor(h / 3)], [7, h - 2], [w - 3, 5]];
        const expected = [];
        for (const [viewport, choice] of zooms) {
          await p.page.setViewportSize(viewport);
          await settled(p.page);
          await setZoom(p.page, choice);
          const z = await zoomOf(p.page);
          const { screen } = await boxes(p.page);
          for (const [x, y] of points) {
            const [dx, px] = tappable(x, w, screen.left, z), [dy, py] = tappable(y, h, screen.top, z);
            await p.page.mouse.click(px, py);
            expected.push({ path: '/api/tap', body: { x: dx, y: dy }, at: `${choice} (${z}x)` });
          }
        }
        const posts = await p.fake.nextPosts(expected.length);
        assert.deepEqual(posts, expected.map(({ path, body }) => ({ path, body })),
          expected.map((e) => `${e.at}: ${JSON.stringify(e.body)}`).join('\n'));
      } finally { await p.close(); }
    });
  }
});

describe('the panels and the message log drawn to a width a person drags', { timeout: 60000 }, () => {
  test("the panels' edge and the log's columns are dragged, the screen refits, and the browser remembers", async () => {
    const p = await openPage(profileScreen('ppc'), { viewport: { width: 1400, height: 900 } });
    try {
      await p.page.locator('#messages-toggle').click();
      await settled(p.page);
      const fits = () => p.page.evaluate(() => {
        const log = document.getElementById('spy-log');
        return log.scrollWidth <= log.clientWidth;
      });
      // Every column starts wide enough for what it holds, so that the log fits a panel wide enough for it.
      const tableWidth = await p.page.evaluate(() => document.querySelector('#spy-log table').getBoundingClientRect().width);
      const grip = await p.page.locator('.side-grip').boundingBox();
      const y = grip.y + grip.height / 2;
      const before = (await p.page.locator('#side').boundingBox()).width;
      const widen = Math.ceil(tableWidth - before + 40);
      await p.page.mouse.move(grip.x + grip.width / 2, y);
      await p.page.mouse.down();
      await p.page.mouse.move(grip.x + grip.width / 2 - widen, y, { steps: 5 });
      await p.page.mouse.up();
      await settled(p.page);
      const side = (await p.page.locator('#side').boundingBox()).width;
      assert.ok(Math.abs(side - (before + widen)) <= 2, `the panels widened from ${before} to ${side}`);
      assert.ok(await fits(), 'the whole log fits the wider panel: no column cut');
      const { room, screen } = await boxes(p.page);
      assert.ok(screen.width <= room.width && await zoomOf(p.page) >= 1, 'the screen refits beside them');
      // The lParam column, dragged by its heading's right edge.
      const col = () => p.page.evaluate(() => document.querySelectorAll('#spy-log col')[7].getBoundingClientRect().width);
      const lp = await col();
      const cg = await p.page.locator('#spy-log th').nth(7).locator('.col-grip').boundingBox();
      await p.page.mouse.move(cg.x + cg.width / 2, cg.y + cg.height / 2);
      await p.page.mouse.down();
      await p.page.mouse.move(cg.x + cg.width / 2 + 30, cg.y + cg.height / 2, { steps: 3 });
      await p.page.mouse.up();
      assert.ok(Math.abs(await col() - (lp + 30)) <= 2, 'the column widened by the drag');
      // Both are remembered.
      await p.page.evaluate(() => sessionStorage.setItem('test.keep-storage', '1'));
      await p.page.reload();
      await p.page.waitForSelector('#screen[data-version]');
      assert.ok(Math.abs((await p.page.locator('#side').boundingBox()).width - side) <= 2, 'the panels keep their width');
      assert.ok(Math.abs(await col() - (lp + 30)) <= 2, 'the column keeps its width');
      assert.deepEqual(p.errors.map(String), []);
    } finally { await p.close(); }
  });
});
