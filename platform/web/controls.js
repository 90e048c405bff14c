// controls.js: the drawers of the built-in controls: static text, frames
// and icons, buttons of each kind, edit fields, the list box (and the list a
// combo box drops down), the combo box's field and button, the list view
// (report and list modes), the tree view with its lines and buttons, the
// scroll bar they report, and menus. Each fills a window's client element from what
// the device says the control is (its "look") and its state; the sizes it
// lays out with come from the device too (ctx.metrics).
import { appendText, el, iconCanvas, place, placeRect, rh, rw, svg, tagText } from './dom.js';

const COLOURS = { black: '#000', gray: '#808080', white: '#fff' };
// The class of a right-aligned or centred text; none for left, the default.
const alignClass = (align) => (align === 'right' || align === 'center' ? `align-${align}` : '');
const classes = (...names) => names.filter(Boolean).join(' ');
const look = (w) => w.look || {};

export function drawStatic(w, client, ctx) {
  client.classList.add('transparent');
  const l = look(w);
  if (l.kind === 'icon') {
    const icon = iconCanvas(ctx.icon(w.state && w.state.icon));
    if (icon) { icon.style.position = 'absolute'; client.appendChild(icon); }
    return;
  }
  if (l.kind === 'rect' || l.kind === 'frame') {
    const box = el('div', 'txt', client);
    const colour = COLOURS[l.colour] || COLOURS.black;
    if (l.kind === 'rect') box.style.background = colour;
    else box.style.boxShadow = `inset 0 0 0 1px ${colour}`;
    return;
  }
  if (l.kind === 'bitmap') return;                     // no bitmap data is sent
  const cls = classes('txt', l.wrap === false ? 'nowrap' : 'wrap', alignClass(l.align));
  const t = tagText(el('div', cls, client), w.hwnd, w.title, 'static');
  appendText(t, w.title, l.prefix !== false);
}

export function drawButton(w, client, ctx) {
  const l = look(w);
  const text = w.title || '';
  if (l.kind === 'groupbox') {
    client.classList.add('transparent');
    const fs = el('fieldset', 'groupbox', client);
    if (text) appendText(tagText(el('legend', '', fs), w.hwnd, text, 'button'), text);
    return;
  }
  if (l.kind === 'ownerdraw') return;                  // nothing known to draw
  if (l.kind === 'check' || l.kind === 'radio') return drawCheck(w, client, ctx);
  const b = el('div', 'btn-push', client);
  if (l.default) b.classList.add('default');
  if (w.state && w.state.pushed) b.classList.add('pushed');
  if (l.multiline) b.classList.add('multiline');
  if (ctx.screen.focus === w.hwnd) b.classList.add('focused');
  appendText(tagText(el('span', 'btn-text', b), w.hwnd, text, 'button'), text);
}

// A check box or radio button: its mark (ticked, dotted, or greyed when
// indeterminate) beside its text.
function drawCheck(w, client, ctx) {
  client.classList.add('transparent');
  const l = look(w);
  const radio = l.kind === 'radio';
  const box = el('div', 'btn-check', client);
  if (l.leftText) box.classList.add('lefttext');
  const mark = el('span', radio ? 'mark radio' : 'mark', box);
  const check = (w.state && w.state.check) || 'unchecked';
  if (check === 'indeterminate') mark.classList.add('indeterminate');
  if (check !== 'unchecked' && radio) {
    mark.appendChild(svg(9, 9, [['circle', { cx: 4.5, cy: 4.5, r: 2, fill: '#000' }]]));
  } else if (check !== 'unchecked') {
    mark.appendChild(svg(9, 9, [['path', { d: 'M1.5 4.5 L3.7 6.8 L7.8 2', fill: 'none', stroke: '#000', 'stroke-width': 1.6 }]]));
  }
  if (w.state && w.state.pushed) mark.style.background = '#c0c0c0';
  const t = tagText(el('span', 'btn-text', box), w.hwnd, w.title || '', 'button');
  appendText(t, w.title || '');
  if (ctx.screen.focus === w.hwnd) t.style.outline = '1px dotted #000';
}

// An edit field: its lines from the first in view, each character in a cell
// of the width the device maps the pen by (half or full), the selection
// highlighted and the caret drawn while it has the focus.
export function drawEdit(w, client, ctx) {
  const l = look(w);
  const s = w.state || {};
  const m = (ctx.metrics && ctx.metrics.edit) || { lineHeight: 12 };
  const widths = (ctx.metrics && ctx.metrics.charWidths) || { half: 6, full: 12 };
  const box = el('div', 'edit', client);
  if (l.border) box.classList.add('border');
  if (!w.enabled) box.classList.add('disabled');
  const cls = classes('txt', l.multiline ? 'wrap' : 'nowrap', alignClass(l.align));
  const t = tagText(el('div', cls, box), w.hwnd, w.title, 'edit');
  const text = String(w.title || '');
  const mask = s.passwordChar ? String.fromCharCode(s.passwordChar) : (l.password && !l.multiline ? '*' : '');
  const focused = ctx.screen.focus === w.hwnd;
  const selStart = s.selStart | 0, selEnd = s.selEnd | 0, caret = s.caret | 0;
  const lineH = m.lineHeight || 12;
  const rows = Math.max(1, Math.ceil(rh(w.client) / lineH));
  const lines = editLines(text, l.multiline, s.firstChar | 0, s.lineStarts);
  const first = l.multiline ? Math.min(s.firstLine | 0, lines.length - 1) : 0;
  // The caret is on the last line starting at or before it: at a wrapped
  // line's end it starts the next, as the device counts it.
  let caretLine = 0;
  lines.forEach((line, n) => { if (line.start <= caret) caretLine = n; });
  lines.slice(first, first + rows).forEach((line, n) => {
    const row = el('div', 'edit-line', t);
    row.style.height = row.style.lineHeight = `${lineH}px`;
    let x = 0;
    for (let i = line.start; i < line.end; i++) {
      const c = mask || text[i];
      const cell = el('span', 'ch', row);
      cell.style.width = `${isHalfWidth(c) ? widths.half : widths.full}px`;
      cell.textContent = c;
      if (focused && i >= selStart && i < selEnd) cell.classList.add('sel');
      if (i < caret) x += isHalfWidth(c) ? widths.half : widths.full;  // from the line's first character shown
    }
    if (focused && first + n === caretLine && caret <= line.end) {
      const mark = el('span', 'caret', row);
      mark.style.left = `${x}px`;
    }
  });
}

// The lines of an edit's text, as character ranges: a multiline field's
// start where the device says (CR LF ends a line, and a field without
// ES_AUTOHSCROLL wraps at its width); a single line is the text from its
// first visible character.
function editLines(text, multiline, firstChar, starts) {
  if (!multiline) return [{ start: Math.min(firstChar, text.length), end: text.length }];
  if (!Array.isArray(starts) || !starts.length) starts = [0];
  return starts.map((start, n) => {
    let end = n + 1 < starts.length ? starts[n + 1] : text.length;
    if (end >= start + 2 && text[end - 2] === '\r' && text[end - 1] === '\n') end -= 2;
    return { start, end };
  });
}

// The device's rule: ASCII and half-width katakana are half-width.
function isHalfWidth(c) {
  const u = c.charCodeAt(0);
  return u < 0x80 || (u >= 0xff61 && u <= 0xff9f);
}

// The rows in view from the top one, the selected ones highlighted, the
// caret's outlined while the list box has the focus; an owner-drawn list's
// rows are its painted surface, beside the scroll bar.
export function drawListBox(w, client, ctx) {
  const s = w.state;
  if (!s || !Array.isArray(s.items)) return;
  const rowH = s.itemHeight || ctx.metrics.rowHeight;
  const top = Math.max(0, s.top | 0);
  const barW = drawVScroll(client, s.vscroll, 0, ctx);
  if (look(w).kind === 'ownerdraw') return;
  const focused = ctx.screen.focus === w.hwnd;
  const rows = Math.max(1, Math.ceil(rh(w.client) / rowH));
  s.items.slice(top, top + rows).forEach((item, i) => {
    const text = item.text || '';
    const row = tagText(el('div', 'lb-row', client), w.hwnd, text, 'lb-item');
    if (item.selected) row.classList.add('selected');
    if (focused && top + i === s.caret) row.classList.add('caret');
    place(row, 0, i * rowH, rw(w.client) - barW, rowH);
    row.style.lineHeight = `${rowH}px`;
    row.textContent = text;
    row.dataset.item = String(top + i);
  });
}

// A combo box: a drop-down list shows its selection (its title) in its
// field, or, owner-drawn, its surface there; a drop-down combo box's field
// is its edit child, drawn on top.
// The button at the right edge is pushed while the list is down.
export function drawComboBox(w, client, ctx) {
  const s = w.state || {};
  const btnW = s.buttonWidth || ctx.metrics.scrollBarWidth;
  const box = el('div', 'combo', client);
  if (!w.enabled) box.classList.add('disabled');
  if (look(w).ownerdraw) {
    box.classList.add('ownerdraw');              // the field is the owner's drawing
  } else if (look(w).kind === 'dropdownlist') {
    const field = tagText(el('div', 'combo-field', box), w.hwnd, w.title, 'combo');
    field.style.right = `${btnW}px`;
    if (ctx.screen.focus === w.hwnd) field.classList.add('focused');
    field.textContent = w.title || '';
  }
  const btn = el('div', 'combo-button', box);
  btn.dataset.role = 'combo-button';
  if (s.dropped) btn.classList.add('pushed');
  btn.style.width = `${btnW}px`;
  btn.appendChild(svg(btnW, 8, [['path', { d: `M${btnW / 2 - 3.5} 2 L${btnW / 2 + 3.5} 2 L${btnW / 2} 6 Z`, fill: '#000' }]]));
}

export function drawListView(w, client, ctx) {
  const s = w.state;
  if (!s || !Array.isArray(s.items)) return;
  const top = Math.max(0, s.top | 0);
  const items = s.items.slice(top);
  drawVScroll(client, s.vscroll, s.mode === 'report' ? (s.headerHeight || 0) : 0, ctx);
  if (s.mode === 'report') drawReport(w, client, ctx, items, top);
  else drawList(w, client, ctx, items, top);
}

// Report mode: the column header, then one row per item from the top one.
function drawReport(w, client, ctx, items, top) {
  const s = w.state;
  const m = ctx.metrics;
  const rowH = s.itemHeight || m.rowHeight;
  const columns = Array.isArray(s.columns) ? s.columns : [];
  const headH = s.headerHeight ?? m.headerHeight;
  const head = el('div', 'lv-header', client);
  head.style.height = `${headH}px`;
  for (const col of columns) {
    const h = el('div', classes('lv-col', alignClass(col.align)), head);
    h.style.width = `${col.width}px`;
    h.style.lineHeight = `${headH}px`;
    tagText(h, w.hwnd, col.text, 'lv-column').textContent = col.text || '';
  }
  items.forEach((item, i) => {
    const row = el('div', 'lv-row', client);
    if (item.selected) row.classList.add('selected');
    if (s.fullRowSelect) row.classList.add('fullrow');
    row.style.top = `${headH + i * rowH}px`;
    row.style.height = row.style.lineHeight = `${rowH}px`;
    columns.forEach((col, ci) => {
      const text = (item.texts || [])[ci] || '';
      const cell = el('div', classes('lv-cell', alignClass(col.align)), row);
      cell.style.width = `${col.width}px`;
      tagText(cell, w.hwnd, text, 'lv-item').textContent = text;
      cell.dataset.item = String(top + i);
    });
  });
}

// List mode: one column of item names, wrapping into further columns.
function drawList(w, client, ctx, items, top) {
  const s = w.state;
  const rowH = s.itemHeight || ctx.metrics.rowHeight;
  const colW = s.columnWidth || ctx.metrics.listColumnMinWidth;
  const perCol = Math.max(1, Math.floor(rh(w.client) / rowH));
  items.forEach((item, i) => {
    const text = (item.texts || [])[0] || '';
    const row = el('div', 'lv-row list', client);
    if (item.selected) row.classList.add('selected');
    place(row, Math.floor(i / perCol) * colW, (i % perCol) * rowH, colW, rowH);
    row.style.lineHeight = `${rowH}px`;
    const cell = tagText(el('div', 'lv-cell', row), w.hwnd, text, 'lv-item');
    cell.textContent = text;
    cell.dataset.item = String(top + i);
  });
}

// The vertical scroll bar a list or tree view reports when its items do not
// fit: arrows and thumb where the control hit-tests them (taps go to the
// device, which scrolls the control). Answers its width (0 for none).
function drawVScroll(client, v, top, ctx) {
  if (!v || !Array.isArray(v.thumb)) return 0;
  const wpx = v.width || ctx.metrics.scrollBarWidth;
  const bar = el('div', 'vscroll', client);
  bar.dataset.role = 'vscroll';
  bar.style.top = `${top}px`;
  bar.style.width = `${wpx}px`;
  const arrow = (cls, up) => {
    const a = el('div', `vs-arrow ${cls}`, bar);
    a.style.width = a.style.height = `${wpx}px`;
    a.appendChild(svg(wpx, wpx, [['path', { d: up ? 'M3.5 8 L6.5 5 L9.5 8 Z' : 'M3.5 5 L6.5 8 L9.5 5 Z', fill: '#000' }]]));
  };
  arrow('up', true);
  arrow('down', false);
  const thumb = el('div', 'vs-thumb', bar);
  thumb.style.top = `${v.thumb[0]}px`;
  thumb.style.height = `${v.thumb[1]}px`;
  return wpx;
}

export function drawTreeView(w, client, ctx) {
  const s = w.state;
  if (!s || !Array.isArray(s.items)) return;
  const rowH = s.itemHeight || ctx.metrics.rowHeight;
  const indent = s.indent || ctx.metrics.treeIndent;
  const barW = drawVScroll(client, s.vscroll, 0, ctx);
  s.items.forEach((item, i) => {
    const depth = item.depth | 0;
    const row = el('div', 'tv-row', client);
    if (item.selected) row.classList.add('selected');
    row.style.top = `${i * rowH}px`;
    row.style.height = `${rowH}px`;
    row.style.right = `${barW}px`;
    row.style.paddingLeft = `${(depth + 1) * indent}px`;
    if (s.lines) drawTreeLines(row, s, item, depth, rowH, indent);
    if (s.buttons !== false && item.hasChildren) drawTreeBox(row, item, depth, rowH, indent, ctx.metrics.treeBoxSize);
    const t = tagText(el('span', 'tv-text', row), w.hwnd, item.text, 'tv-item');
    t.textContent = item.text || '';
  });
}

// A tree row's connecting lines: through the levels whose item has a later
// sibling, then the item's own elbow (none at the root without lines at
// root).
function drawTreeLines(row, s, item, depth, rowH, indent) {
  const parts = [];
  const mid = Math.floor(rowH / 2) + 0.5;
  const levels = String(item.levels || '');
  const x = (level) => level * indent + Math.floor(indent / 2) + 0.5;
  for (let l = 0; l < depth; l++) {
    if (levels[l] === '1' && (l > 0 || s.linesAtRoot)) parts.push(`M${x(l)} 0 V${rowH}`);
  }
  if (depth > 0 || s.linesAtRoot) {
    parts.push(`M${x(depth)} ${item.first ? mid : 0} V${item.last ? mid : rowH}`);
    parts.push(`M${x(depth)} ${mid} H${(depth + 1) * indent}`);
  }
  if (!parts.length) return;
  const g = svg((depth + 1) * indent, rowH, [['path', { d: parts.join(' '), stroke: '#808080', 'stroke-width': 1,
    'stroke-dasharray': '1 1', fill: 'none' }]]);
  g.classList.add('tv-lines');
  row.appendChild(g);
}

// The +/- box in the middle of the item's column, its sign inside the frame.
function drawTreeBox(row, item, depth, rowH, indent, size) {
  const box = el('span', 'tv-box', row);
  box.style.left = `${depth * indent + Math.floor((indent - size) / 2) + 1}px`;
  box.style.top = `${Math.floor((rowH - size) / 2) + 1}px`;
  box.style.width = box.style.height = `${size}px`;
  const inner = size - 2, mid = inner / 2, minus = `M1 ${mid} H${inner - 1}`;
  box.appendChild(svg(inner, inner, [['path', { d: item.expanded ? minus : `${minus} M${mid} 1 V${inner - 1}`,
    stroke: '#000', 'stroke-width': 1, fill: 'none' }]]));
}

export function drawMenu(w, client, ctx) {
  client.classList.add('menu');
  ctx.winEl.classList.add('menuwin');
  const s = w.state;
  if (!s || !Array.isArray(s.items)) return;
  const c = w.client;
  for (const item of s.items) {
    const r = item.rect;
    if (!r) continue;
    if (item.separator) {
      const sep = el('div', 'menu-sep', client);
      place(sep, r[0] - c[0] + 2, r[1] - c[1] + Math.floor(rh(r) / 2) - 1, rw(r) - 4, 2);
      continue;
    }
    const row = el('div', 'menu-item', client);
    placeRect(row, r, c);
    if (item.grayed) row.classList.add('grayed');
    if (item.highlighted) row.classList.add('highlighted');
    const [label, acc] = String(item.text || '').split('\t');
    appendText(tagText(el('span', 'menu-text', row), w.hwnd, item.text, 'menu-item'), label);
    if (acc) el('span', 'menu-acc', row).textContent = acc;
  }
}
