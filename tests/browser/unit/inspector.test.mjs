// The window inspector (platform/web/inspector.js) on linkedom's document
// against a fake device: the chosen window's details are asked for when
// the window is chosen and when its object changes, not on every screen
// drawn; and once only after the window has left the screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installDocument } from './document.mjs';
import { Inspector } from '../../../platform/web/inspector.js';
import { Selection } from '../../../platform/web/selection.js';

const document = installDocument();

const MAIN = 0x10022;
const win = (title) => ({ hwnd: MAIN, class: 'NotesSample', title, rect: [0, 26, 240, 320], visible: true, children: [] });
// A screen drawn: its windows and the renderer's map of them by handle.
const drawn = (...windows) => [{ windows }, new Map(windows.map((w) => [w.hwnd, w]))];

function makeInspector() {
  const e = (tag) => document.body.appendChild(document.createElement(tag));
  const parts = {
    panel: e('section'), toggle: e('button'), pick: e('button'), tree: e('div'), details: e('div'),
    outline: e('div'), screenEl: e('div'),
  };
  const asked = [];
  const device = { gone: false };
  const get = (path) => {
    asked.push(path);
    if (device.gone) return Promise.reject(new Error('404: no such window'));
    return Promise.resolve({ ...win('notes'), pid: 3, process: 'notes.exe', styleNames: [], exStyleNames: [] });
  };
  const selection = new Selection();
  const inspector = new Inspector(parts, { get, selection, changed: () => {} });
  parts.toggle.click();
  return { parts, asked, device, selection, inspector };
}

const settled = () => new Promise((r) => setImmediate(r));

test('the details are asked for once per change of the chosen window, once after it has gone', async () => {
  const p = makeInspector();
  const first = drawn(win('notes'));
  p.inspector.show(...first);
  assert.deepEqual(p.asked, [], 'nothing chosen: nothing asked');
  p.selection.set(MAIN);
  await settled();
  assert.deepEqual(p.asked, [`/api/window?hwnd=${MAIN}`]);
  assert.equal(p.parts.details.querySelector('dl').dataset.window, String(MAIN));
  p.inspector.show(...first);
  p.inspector.show(...drawn(first[0].windows[0]));
  assert.equal(p.asked.length, 1, 'the same window object drawn again: not asked again');
  p.inspector.show(...drawn(win('notes, changed')));
  await settled();
  assert.equal(p.asked.length, 2, 'its object changed: asked again');

  // The window leaves the screen: asked once, and the device's answer shown.
  p.device.gone = true;
  p.inspector.show(...drawn());
  await settled();
  assert.equal(p.asked.length, 3);
  const shown = p.parts.details.firstElementChild;
  assert.match(shown.textContent, /0x00010022: 404: no such window/);
  for (let i = 0; i < 3; i++) {
    p.inspector.show(...drawn());
    await settled();
  }
  assert.equal(p.asked.length, 3, 'further screens without it ask nothing more');
  assert.equal(p.parts.details.firstElementChild, shown, 'and leave what is shown as it was');
});
