// shell.js: the drawers of the shell's windows: the desktop, the taskbar
// (a Pocket PC's start flag and foreground title, or a Handheld PC's スタート
// button and task buttons; on both the notification icons, the clock and a
// dialog's Done button where the device placed them), the input panel's
// button and the panel with its keys. Each fills a window's client element.
import { el, iconCanvas, place, placeRect, rh, rw, svg, tagText } from './dom.js';

// Where the page puts what the device leaves to it, in pixels.
const TASKBAR = {
  okGap: 2,          // between the Done button and the clock
  clockInset: 3,     // the clock's text ends this far short of its box's right side
  titleGap: 1,       // the foreground title starts this far right of the start flag
  titleEndGap: 4,    // and ends this far short of the clock or the icons
};

const START_TEXT = 'スタート';
const SIP_PANEL_TEXT = '入力パネル';

const inside = (r, c) => r[0] >= c[0] && r[1] >= c[1] && r[2] <= c[2] && r[3] <= c[3];

export function drawDesktop(w, client) {
  client.classList.add('desktop');
}

// A notification icon at (left, top) in its parent, drawn from its pixels
// (or a placeholder), with its tip.
export function trayElement(entry, left, top, ctx) {
  const box = el('div', 'tray-icon');
  tagText(box, entry.hwnd, entry.tip || '', 'tray');
  box.dataset.trayIndex = String(entry.index);
  box.dataset.trayId = String(entry.id);
  box.title = entry.tip || '';
  place(box, left, top, rw(entry.rect), rh(entry.rect));
  const canvas = iconCanvas(ctx.icon(entry.icon), rw(entry.rect), rh(entry.rect));
  if (canvas) box.appendChild(canvas);
  else box.classList.add('no-icon');
  return box;
}

export function drawTaskbar(w, client, ctx) {
  client.classList.add('taskbar');
  const used = drawTaskbarRight(w, client, ctx);
  if (ctx.screen.profile === 'ppc') drawPocketTaskbar(w, client, ctx, used);
  else drawHandheldTaskbar(w, client, ctx);
}

// The right end, both profiles: the icons at their own rectangles, the
// foreground dialog's Done button (Pocket PC) at the edge, and the clock
// left of it, in the width the device keeps for it right of the icons
// (moved left of icons it would cover). Answers where the leftmost of them
// starts, in the client.
function drawTaskbarRight(w, client, ctx) {
  const c = w.client;
  const scr = ctx.screen;
  let leftmost = null;
  for (const entry of scr.tray || []) {
    const r = entry.rect;
    if (!r || !inside(r, c)) continue;
    client.appendChild(trayElement(entry, r[0] - c[0], r[1] - c[1], ctx));
    ctx.trayDrawn.add(entry);
    if (!leftmost || r[0] < leftmost[0]) leftmost = r;
  }
  const trayLeft = leftmost ? leftmost[0] - c[0] : Infinity;
  const bar = scr.taskbar || {};
  let edge = rw(c);
  if (Array.isArray(bar.ok)) {
    const ok = tagText(el('div', 'tb-ok', client), w.hwnd, 'OK', 'taskbar-ok');
    placeRect(ok, bar.ok, c);
    ok.textContent = 'OK';
    edge = bar.ok[0] - c[0] - TASKBAR.okGap;
  }
  let used = Math.min(trayLeft, edge);
  if (scr.clock) {
    const clock = tagText(el('div', 'tb-clock', client), w.hwnd, scr.clock, 'clock');
    clock.textContent = scr.clock;
    const width = ctx.metrics.clockWidth;
    const h = rh(c);
    let right = edge;
    if (leftmost && trayLeft < right && trayLeft + rw(leftmost) > right - width) right = trayLeft;
    place(clock, right - width, 0, width - TASKBAR.clockInset, h);
    clock.style.lineHeight = `${h}px`;
    clock.style.textAlign = 'right';
    used = Math.min(used, right - width);
  }
  return used;
}

// A Pocket PC's taskbar: the start flag, then the foreground window's title
// up to the icons and the clock (`used`).
function drawPocketTaskbar(w, client, ctx, used) {
  const c = w.client;
  const h = rh(c);
  const scr = ctx.screen;
  const bar = scr.taskbar || {};
  let left = 0;
  if (Array.isArray(bar.start)) {
    const flag = tagText(el('div', 'tb-flag', client), w.hwnd, START_TEXT, 'start');
    if (bar.startOpen) flag.classList.add('open');
    placeRect(flag, bar.start, c);
    flag.appendChild(svg(16, 16, [
      ['rect', { x: 2, y: 1, width: 1.5, height: 14, fill: '#404040' }],
      ['path', { d: 'M3.5 2 Q7 0.5 9 2.5 T14.5 3 L14.5 9 Q11 10.5 9 8.5 T3.5 8.5 Z', fill: '#0050c8', stroke: '#002868', 'stroke-width': 0.8 }],
      ['path', { d: 'M3.5 5 Q7 3.5 9 5.5 T14.5 6', fill: 'none', stroke: '#ffd800', 'stroke-width': 1.4 }],
    ]));
    left = bar.start[2] - c[0] + TASKBAR.titleGap;
  }
  const fg = ctx.byHwnd.get(scr.foreground);
  const title = typeof bar.title === 'string' ? bar.title : fg && fg.title;
  if (!title) return;
  const t = tagText(el('div', 'tb-title', client), scr.foreground, title, 'taskbar-title');
  place(t, left, 0, used - TASKBAR.titleEndGap - left, h);
  t.style.lineHeight = `${h}px`;
  t.textContent = title;
}

// A Handheld PC's (and a Palm-size PC's) taskbar: the スタート button, then
// one button per application window, the active one pushed in.
function drawHandheldTaskbar(w, client, ctx) {
  const c = w.client;
  const bar = ctx.screen.taskbar || {};
  if (Array.isArray(bar.start)) {
    const button = tagText(el('div', 'tb-start', client), w.hwnd, START_TEXT, 'start');
    if (bar.startOpen) button.classList.add('pushed');
    placeRect(button, bar.start, c);
    button.textContent = START_TEXT;
  }
  for (const b of Array.isArray(bar.buttons) ? bar.buttons : []) {
    if (!Array.isArray(b.rect)) continue;
    const t = tagText(el('div', 'tb-task', client), w.hwnd, b.title, 'task-button');
    t.dataset.window = String(b.hwnd);
    if (b.active) t.classList.add('active');
    placeRect(t, b.rect, c);
    t.style.lineHeight = `${rh(b.rect)}px`;  // the title centred in the button's height, as the device draws it
    t.textContent = b.title || '';
  }
}

export function drawSipButton(w, client) {
  const b = el('div', 'sipbutton', client);
  b.dataset.role = 'sipbutton';
  b.appendChild(svg(16, 12, [
    ['rect', { x: 0.5, y: 1.5, width: 15, height: 10, rx: 1.5, fill: '#fff', stroke: '#000' }],
    ['path', { d: 'M3 4h1M5 4h1M7 4h1M9 4h1M11 4h1M13 4h0.5M3 6h1M5 6h1M7 6h1M9 6h1M11 6h1M13 6h0.5M5 9h6',
               stroke: '#000', 'stroke-width': 1.2, fill: 'none' }],
  ]));
}

// The input panel: the keys where the device has laid them out (a tap on
// one goes to the device like any tap); a plain panel when there are none.
export function drawSipPanel(w, client, ctx) {
  const panel = sipPanel(client, 0, 0, rw(w.client), rh(w.client));
  const sip = ctx.screen.sip || {};
  const keys = Array.isArray(sip.keys) ? sip.keys : [];
  if (!keys.length) return;
  panel.textContent = '';
  panel.classList.add('keys');
  for (const k of keys) {
    if (!Array.isArray(k.rect)) continue;
    const key = tagText(el('div', 'sip-key', panel), w.hwnd, k.text, 'sip-key');
    if (k.text === 'CAP' && sip.caps) key.classList.add('on');
    placeRect(key, k.rect, w.client);
    key.textContent = k.text;
  }
}

// A plain input panel placed in `parent` (when given).
export function sipPanel(parent, left, top, width, height) {
  const panel = el('div', 'sip-panel', parent);
  panel.dataset.role = 'sip';
  place(panel, left, top, width, height);
  panel.textContent = SIP_PANEL_TEXT;
  return panel;
}
