// render.js: the screen drawn from the device's description: every shown
// window as an element placed at its rectangle, its caption bar, and what
// its class draws in its client area; child windows inside it, topmost
// last. A window whose own data and readings of the rest of the screen did
// not change keeps its element from the last drawing.
import { el, place, placeRect, rh, rw, tagText } from './dom.js';
import { drawButton, drawComboBox, drawEdit, drawListBox, drawListView, drawMenu, drawStatic, drawTreeView } from './controls.js';
import { drawDesktop, drawSipButton, drawSipPanel, drawTaskbar, sipPanel, trayElement } from './shell.js';

// Each drawer fills a window's client element; keys are upper-case class
// names (window classes compare without case). Other classes get a plain
// white client; a window's title is shown only by its caption bar (and the
// Pocket PC taskbar), never inside it.
const DRAWERS = {
  DESKTOPEXPLORERWINDOW: drawDesktop,
  HHTASKBAR: drawTaskbar,
  MS_SIPBUTTON: drawSipButton,
  SIPWNDCLASS: drawSipPanel,
  STATIC: drawStatic,
  BUTTON: drawButton,
  EDIT: drawEdit,
  LISTBOX: drawListBox,
  COMBOLBOX: drawListBox,
  COMBOBOX: drawComboBox,
  SYSLISTVIEW32: drawListView,
  SYSTREEVIEW32: drawTreeView,
  '#32768': drawMenu,
  STARTMENU: drawMenu,
};

const classKey = (w) => String(w.class || '').toUpperCase();
const sameList = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

// Whether two window objects have the same own fields (children aside).
function sameOwn(a, b) {
  if (a === b) return true;
  for (const k of Object.keys(a)) if (k !== 'children' && a[k] !== b[k]) return false;
  for (const k of Object.keys(b)) if (!(k in a)) return false;
  return true;
}

// What a window's drawing reads besides its own fields: where its parent's
// client area starts, whether it has the focus, and for the taskbar and
// the input panel the screen-wide parts they show.
function readings(w, ox, oy, ctx) {
  const s = ctx.screen;
  const deps = [ox, oy, s.focus === w.hwnd];
  const cls = classKey(w);
  if (cls === 'HHTASKBAR') {
    const fg = ctx.byHwnd.get(s.foreground);
    deps.push(s.tray, s.taskbar, s.clock, s.foreground, fg && fg.title);
  } else if (cls === 'SIPWNDCLASS') {
    deps.push(s.sip);
  }
  return deps;
}

// Makes `nodes` the children of `parent` after its first `skip` ones,
// moving only what is out of place.
function syncChildren(parent, nodes, skip) {
  let at = parent.childNodes[skip] || null;
  for (const n of nodes) {
    if (n === at) { at = at.nextSibling; continue; }
    parent.insertBefore(n, at);
  }
  while (at) {
    const next = at.nextSibling;
    at.remove();
    at = next;
  }
}

// Every window of a screen's tree by handle.
export function indexWindows(list, map = new Map()) {
  for (const w of list || []) {
    if (!w) continue;
    map.set(w.hwnd, w);
    indexWindows(w.children, map);
  }
  return map;
}

function drawCaption(w, win) {
  const r = w.rect, cr = w.caption.rect;
  const cap = el('div', 'caption', win);
  placeRect(cap, cr, r);
  const title = tagText(el('span', 'title', cap), w.hwnd, w.title, 'caption');
  title.textContent = w.title || '';
  const button = (rect, text, role) => {
    if (!Array.isArray(rect)) return;
    const b = el('div', 'cap-btn', cap);
    b.dataset.role = role;
    placeRect(b, rect, cr);
    b.textContent = text;
  };
  button(w.caption.ok, 'OK', 'caption-ok');
  button(w.caption.close, '×', 'caption-close');
}

// Draws screens into `content` (the element laid out in device pixels);
// icons(given) resolves an icon the screen names to its pixels.
export class Renderer {
  // surfaces: the windows' painted pixels (surfaces.js), or none.
  constructor(content, icons, surfaces) {
    this.content = content;
    this.icons = icons;
    this.surfaces = surfaces;
    this.current = null;
    // What each window's drawing was made from, by handle: the window object
    // (patches copy what they change, so an unchanged object means unchanged
    // data), what else on the screen its drawer read, and its elements.
    this.drawn = new Map();           // hwnd -> {w, deps, el, client, own, tray}
  }

  // Draws a screen: windows whose data and readings did not change keep
  // their elements, the rest are drawn anew, and whatever is no longer
  // shown is taken out, so nothing stale stays on the screen. Answers the
  // screen's windows by handle.
  render(screen) {
    // Sizes and profile change how everything is drawn: then nothing is kept.
    const keep = this.current && this.current.metrics === screen.metrics && this.current.profile === screen.profile;
    this.current = screen;
    const ctx = { screen, metrics: screen.metrics || {}, icon: this.icons, byHwnd: indexWindows(screen.windows),
                  trayDrawn: new Set(), before: keep ? this.drawn : new Map(), after: new Map() };
    const nodes = [];
    const wins = Array.isArray(screen.windows) ? screen.windows : [];
    for (let i = wins.length - 1; i >= 0; i--) {
      const n = this.drawWindow(wins[i], 0, 0, ctx);
      if (n) nodes.push(n);
    }
    this.drawn = ctx.after;
    nodes.push(...this.leftovers(ctx));
    syncChildren(this.content, nodes, 0);
    if (this.surfaces) this.surfaces.retain(ctx.byHwnd);
    this.content.style.width = `${screen.width}px`;
    this.content.style.height = `${screen.height}px`;
    return ctx.byHwnd;
  }

  // Tray entries that no taskbar showed, and the input panel when no window
  // shows it: on top of the windows.
  leftovers(ctx) {
    const { screen } = ctx;
    const nodes = [];
    for (const entry of screen.tray || []) {
      if (ctx.trayDrawn.has(entry) || !Array.isArray(entry.rect)) continue;
      nodes.push(trayElement(entry, entry.rect[0], entry.rect[1], ctx));
    }
    const sipWindow = [...ctx.byHwnd.values()].some((w) => w.visible && classKey(w) === 'SIPWNDCLASS');
    if (!sipWindow && screen.sip && screen.sip.on && Array.isArray(screen.sip.rect)) {
      const r = screen.sip.rect;
      nodes.push(sipPanel(null, r[0], r[1], rw(r), rh(r)));
    }
    return nodes;
  }

  // The element showing a window and its children (kept from the last
  // drawing where nothing it shows changed), or null when it is not shown.
  drawWindow(w, ox, oy, ctx) {
    if (!w || !w.visible || !Array.isArray(w.rect)) return null;
    const deps = readings(w, ox, oy, ctx);
    const before = ctx.before.get(w.hwnd);
    let entry;
    if (before && !ctx.after.has(w.hwnd) && sameOwn(before.w, w) && sameList(before.deps, deps)) {
      entry = Object.assign({}, before, { w, deps });
      for (const t of entry.tray) ctx.trayDrawn.add(t);
    } else {
      entry = this.drawOwn(w, ox, oy, ctx, deps);
    }
    ctx.after.set(w.hwnd, entry);
    const c = Array.isArray(w.client) ? w.client : w.rect;
    const kids = Array.isArray(w.children) ? w.children : [];
    const shown = [];
    for (let i = kids.length - 1; i >= 0; i--) {
      const k = this.drawWindow(kids[i], c[0], c[1], ctx);
      if (k) shown.push(k);
    }
    syncChildren(entry.client, shown, entry.own);
    return entry.el;
  }

  // A window's own element: frame, caption and client with what its class
  // draws there; its child windows go after that.
  drawOwn(w, ox, oy, ctx, deps) {
    const r = w.rect;
    const c = Array.isArray(w.client) ? w.client : r;
    const win = el('div', 'win');
    win.dataset.win = String(w.hwnd);
    win.dataset.class = w.class || '';
    place(win, r[0] - ox, r[1] - oy, rw(r), rh(r));
    if (!w.enabled) win.classList.add('disabled');
    if (c[0] > r[0] || c[1] > r[1] || c[2] < r[2] || c[3] < r[3]) win.classList.add('framed');
    if (w.caption && Array.isArray(w.caption.rect)) drawCaption(w, win);
    const client = el('div', 'client', win);
    placeRect(client, c, r);
    // What the window painted, beneath what its class draws and its children.
    if (w.surface && this.surfaces) client.appendChild(this.surfaces.canvasFor(w.hwnd, w.surface));
    const tray = new Set();
    const drawer = DRAWERS[classKey(w)];
    if (drawer) {
      try {
        drawer(w, client, Object.assign({}, ctx, { winEl: win, trayDrawn: tray }));
      } catch (e) {
        console.error('drawing', w.class, w.hwnd, e);
      }
    }
    for (const t of tray) ctx.trayDrawn.add(t);
    return { w, deps, el: win, client, own: client.childNodes.length, tray: [...tray] };
  }
}
