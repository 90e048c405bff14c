// The edit control on the page against a real device: the caret shown
// where the device has it, a click placing it between two characters,
// typing in the middle of the text, and a drag selecting (the page shows
// the selection the device keeps). It starts a notes.exe of its own, whose
// field it uses, and keeps a screenshot in $CE_BUILD_DIR/test-artifacts/.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { pageAt, shootScreen, waitScreen } from './helpers.mjs';
import { BUILD, notesPage, sharedDevice } from './shared.mjs';

describe('the edit control on the page', { timeout: 60000 }, () => {
  let device, context, page, pid;

  before(async () => {
    device = await sharedDevice('ppc');
    ({ pid, context, page } = await notesPage(device));
  });
  after(async () => { await context?.close(); });

  const fieldOf = (s) => {
    const notes = s.windows.find((w) => w.pid === pid && w.class === 'NotesSample');
    return notes && notes.children.find((c) => c.class === 'Edit');
  };
  // The field once its text, selection and caret are these.
  const fieldShows = (text, start, end, caret) => waitScreen(device, (s) => {
    const f = fieldOf(s);
    return f && f.title === text && f.state && f.state.selStart === start && f.state.selEnd === end &&
      f.state.caret === caret;
  }, `the field showing "${text}" ${start}-${end}, caret ${caret}`);

  // The page point of a device point (its pixel's middle).
  const pagePoint = (x, y) => page.evaluate(([x, y]) => {
    const s = document.getElementById('screen');
    const r = s.getBoundingClientRect();
    const z = Number(s.dataset.zoom);
    return { x: r.left + (x + 0.5) * z, y: r.top + (y + 0.5) * z };
  }, [x, y]);
  // The device point a pixel into the cell of character i (bordered field,
  // half-width characters: the device's metrics).
  const charPoint = async (field, i) => {
    const screen = await waitScreen(device, () => true, 'the screen');
    const m = screen.metrics;
    return pagePoint(field.client[0] + 1 + m.edit.marginX + m.charWidths.half * i + 1,
      field.client[1] + 1 + m.edit.marginY + 6);
  };
  // Where the page draws the caret, from the field's text start, in device pixels.
  const caretLeft = (hwnd) => page.evaluate((h) => {
    const c = document.querySelector(`[data-win="${h}"] .caret`);
    return c ? parseInt(c.style.left, 10) : null;
  }, hwnd);

  test('a click places the caret, typing goes in the middle, a drag selects', async () => {
    let screen = await waitScreen(device, (s) => fieldOf(s), 'the notes field');
    const field = fieldOf(screen);
    const at0 = await charPoint(field, 0);
    await page.mouse.click(at0.x, at0.y);
    await page.keyboard.type('hello world');
    screen = await fieldShows('hello world', 11, 11, 11);
    await pageAt(page, screen);
    assert.equal(await caretLeft(field.hwnd), 11 * screen.metrics.charWidths.half, 'the caret after the text');

    const at5 = await charPoint(field, 5);
    await page.mouse.click(at5.x, at5.y);
    screen = await fieldShows('hello world', 5, 5, 5);
    await pageAt(page, screen);
    assert.equal(await caretLeft(field.hwnd), 5 * screen.metrics.charWidths.half, 'the caret where the click was');
    await page.keyboard.type('X');
    screen = await fieldShows('helloX world', 6, 6, 6);

    const at1 = await charPoint(field, 1), at4 = await charPoint(field, 4);
    await page.mouse.move(at1.x, at1.y);
    await page.mouse.down();
    await page.mouse.move(at4.x, at4.y, { steps: 3 });
    await page.mouse.up();
    screen = await fieldShows('helloX world', 1, 4, 4);
    await pageAt(page, screen);
    const selected = await page.evaluate((h) =>
      [...document.querySelectorAll(`[data-win="${h}"] .ch.sel`)].map((c) => c.textContent).join(''), field.hwnd);
    assert.equal(selected, 'ell', 'the page shows the selection the device keeps');
    await page.keyboard.press('Shift+ArrowRight');
    await fieldShows('helloX world', 1, 5, 5);
    await page.keyboard.type('i');
    screen = await fieldShows('hiX world', 2, 2, 2);
    await pageAt(page, screen);
    const dir = path.join(BUILD, 'test-artifacts');
    mkdirSync(dir, { recursive: true });
    await shootScreen(page, path.join(dir, 'edit-typed.png'));
  });
});
