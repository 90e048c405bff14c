// inspector.js: the window inspector, a panel beside the screen (toggled
// from the toolbar, off by default, remembered by the browser): the window
// tree as the device describes it, topmost first; the chosen window's
// details as GET /api/window gives them (class, title, handle, process,
// styles by name, rectangles, visibility, parent, owner, control state);
// an outline on the screen over the window of the row under the pointer
// (else over the chosen one); and a pick mode in which a tap on the screen
// chooses the window under the pen instead of reaching the device. The
// chosen window is the page's selection (selection.js), which other panels
// may follow.
import { el, handleText as hex, place, rh, rw } from './dom.js';
import { panelSwitch } from './panel.js';

const SHOWN_KEY = 'ce.inspector';

const rectText = (r) => (Array.isArray(r) ? `${r[0]},${r[1]} – ${r[2]},${r[3]} (${rw(r)} × ${rh(r)})` : '—');

// A window as one line: its class, title and handle.
function label(w) {
  const title = w.title ? ` "${w.title}"` : '';
  return `${w.class}${title} ${hex(w.hwnd)}`;
}

export class Inspector {
  // parts: {panel, toggle, pick, tree, details, outline, screenEl} elements;
  // get(path) asks the device (its JSON answer); selection the page's;
  // changed() is called when the panel shows or hides.
  constructor(parts, { get, selection, changed }) {
    Object.assign(this, parts);
    this.get = get;
    this.selection = selection;
    this.changed = changed;
    this.shownPanel = false;
    this.picking = false;
    this.hovered = null;
    this.screenDrawn = null;          // the last screen shown
    this.byHwnd = new Map();
    this.treeOf = null;               // the windows array the tree was made from
    this.expanded = new Set();        // handles whose children the tree lists
    this.detailsOf = null;            // the window object the details were asked for
    this.pick.addEventListener('click', () => this.setPicking(!this.picking));
    this.tree.addEventListener('click', (e) => this.treeClick(e));
    this.tree.addEventListener('mouseover', (e) => {
      const row = e.target.closest('[data-row]');
      this.hover(row ? Number(row.dataset.row) : null);
    });
    this.tree.addEventListener('mouseleave', () => this.hover(null));
    selection.addEventListener('change', () => this.selected());
    panelSwitch(this.panel, this.toggle, SHOWN_KEY, (on) => this.shown(on));
  }

  shown(on) {
    this.shownPanel = on;
    if (!on) this.setPicking(false);
    if (on && this.screenDrawn) this.show(this.screenDrawn, this.byHwnd);
    this.outlineNow();
    this.changed();
  }

  setPicking(on) {
    this.picking = on;
    this.pick.setAttribute('aria-pressed', String(on));
    this.screenEl.classList.toggle('picking', on);
  }

  // A press on the screen: in pick mode it chooses the window under the pen
  // and goes no further (true); else it is the device's (false).
  takePress(e) {
    if (!this.shownPanel || !this.picking) return false;
    const hit = document.elementsFromPoint(e.clientX, e.clientY).find((n) => n.closest('#screen-content [data-win]'));
    const win = hit && hit.closest('[data-win]');
    if (win) this.choose(Number(win.dataset.win));
    this.setPicking(false);
    return true;
  }

  // The screen drawn (byHwnd: its windows by handle): the tree and the
  // details follow it.
  show(screen, byHwnd) {
    this.screenDrawn = screen;
    this.byHwnd = byHwnd;
    if (!this.shownPanel) return;
    if (screen.windows !== this.treeOf) this.drawTree();
    // The details are asked again when the chosen window's object changed,
    // or once when it left the screen (null, as detailsOf keeps it then).
    const w = this.byHwnd.get(this.selection.hwnd) || null;
    if (w !== this.detailsOf) this.askDetails();
    this.outlineNow();
  }

  choose(hwnd) {
    // The rows above the chosen one open, so that it shows in the tree.
    for (let w = this.byHwnd.get(hwnd); w && w.parent; w = this.byHwnd.get(w.parent)) this.expanded.add(w.parent);
    this.selection.set(hwnd);
  }

  selected() {
    if (!this.shownPanel) return;
    this.drawTree();
    this.askDetails();
    this.outlineNow();
    const row = this.tree.querySelector(`[data-row="${this.selection.hwnd}"]`);
    if (row && row.scrollIntoView) row.scrollIntoView({ block: 'nearest' });
  }

  treeClick(e) {
    const row = e.target.closest('[data-row]');
    if (!row) return;
    const hwnd = Number(row.dataset.row);
    if (e.target.closest('.ins-twisty')) {
      if (this.expanded.has(hwnd)) this.expanded.delete(hwnd);
      else this.expanded.add(hwnd);
      this.drawTree();
      return;
    }
    this.choose(hwnd);
  }

  // The tree: every top-level window, and the children of the open ones.
  drawTree() {
    const screen = this.screenDrawn;
    this.treeOf = screen ? screen.windows : null;
    const rows = [];
    const walk = (list, depth) => {
      for (const w of list || []) {
        rows.push(this.row(w, depth));
        if (this.expanded.has(w.hwnd)) walk(w.children, depth + 1);
      }
    };
    walk(screen && screen.windows, 0);
    this.tree.replaceChildren(...rows);
  }

  row(w, depth) {
    const row = el('div', 'ins-row');
    row.dataset.row = String(w.hwnd);
    row.style.paddingLeft = `${depth * 14 + 4}px`;
    if (!w.visible) row.classList.add('hidden-window');
    if (w.hwnd === this.selection.hwnd) row.classList.add('chosen');
    const kids = Array.isArray(w.children) ? w.children.length : 0;
    el('span', 'ins-twisty', row).textContent = kids ? (this.expanded.has(w.hwnd) ? '▾' : '▸') : '';
    el('span', 'ins-label', row).textContent = label(w);
    el('span', 'ins-process', row).textContent = w.process || '';
    return row;
  }

  // The chosen window's details, from the device.
  async askDetails() {
    const hwnd = this.selection.hwnd;
    this.detailsOf = this.byHwnd.get(hwnd) || null;
    if (hwnd === null) { this.details.replaceChildren(); return; }
    let w;
    try {
      w = await this.get(`/api/window?hwnd=${hwnd}`);
    } catch (e) {
      if (hwnd !== this.selection.hwnd) return;
      const gone = el('p', 'ins-gone');
      gone.textContent = `${hex(hwnd)}: ${e.message}`;
      this.details.replaceChildren(gone);
      return;
    }
    if (hwnd === this.selection.hwnd) this.drawDetails(w);
  }

  drawDetails(w) {
    const dl = el('dl', 'ins-details');
    dl.dataset.window = String(w.hwnd);
    const field = (name, value, key) => {
      el('dt', '', dl).textContent = name;
      const dd = el('dd', '', dl);
      dd.dataset.field = key;
      if (typeof value === 'string') dd.textContent = value;
      else dd.appendChild(value);
    };
    const names = (list) => {
      const box = el('span', 'ins-names');
      for (const n of list || []) el('span', 'ins-name', box).textContent = n;
      return box;
    };
    const other = (hwnd) => {
      if (!hwnd) return '—';
      const o = this.byHwnd.get(hwnd);
      return o ? label(o) : hex(hwnd);
    };
    field('Class', w.class, 'class');
    field('Title', w.title, 'title');
    field('Handle', hex(w.hwnd), 'hwnd');
    field('Process', `${w.process} (${w.pid})`, 'process');
    field('Style', names(w.styleNames), 'style');
    field('Extended style', names(w.exStyleNames), 'exstyle');
    field('Rectangle', rectText(w.rect), 'rect');
    field('Client', rectText(w.client), 'client');
    field('Visible', w.visible ? 'yes' : 'no', 'visible');
    field('Enabled', w.enabled ? 'yes' : 'no', 'enabled');
    field('ID', String(w.id), 'id');
    field('Parent', other(w.parent), 'parent');
    field('Owner', other(w.owner), 'owner');
    field('Children', String((w.children || []).length), 'children');
    const state = el('pre', 'ins-state');
    state.textContent = w.state ? JSON.stringify(w.state, null, 1) : '—';
    field('Control state', state, 'state');
    this.details.replaceChildren(dl);
  }

  hover(hwnd) {
    this.hovered = hwnd;
    this.outlineNow();
  }

  // The outline over the hovered window, else over the chosen one, at its
  // rectangle in device pixels (it is scaled with the screen).
  outlineNow() {
    const hwnd = this.hovered ?? this.selection.hwnd;
    const w = this.shownPanel ? this.byHwnd.get(hwnd) : null;
    this.outline.hidden = !w || !Array.isArray(w.rect);
    if (this.outline.hidden) return;
    place(this.outline, w.rect[0], w.rect[1], rw(w.rect), rh(w.rect));
    this.outline.dataset.window = String(w.hwnd);
    this.outline.classList.toggle('hovered', this.hovered !== null);
  }
}
