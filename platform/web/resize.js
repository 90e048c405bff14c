// resize.js: widths a person drags, remembered by the browser: the panels'
// beside the screen (by their left edge) and the message log's columns (by
// each heading's right edge). The log's columns start wide enough for what
// they hold: a message's name with its notification's, and 64-bit
// parameters in hex.
import { recall, remember } from './stored.js';

const SIDE_KEY = 'ce.side.width';
const COLUMNS_KEY = 'ce.spy.columns';
const SIDE_MIN = 200;
// The log's columns in characters: #, Window, Message, Detail, Via, Result, wParam, lParam.
const COLUMN_CHARS = [5, 11, 28, 30, 13, 13, 19, 19];
const COLUMN_MIN = 24;

// Follows one drag of `grip`: move(dx) as the pointer moves, done() at its end.
function drag(grip, move, done) {
  grip.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    e.preventDefault();
    grip.setPointerCapture(e.pointerId);
    const x0 = e.clientX;
    const onMove = (m) => move(m.clientX - x0);
    const onUp = () => {
      grip.removeEventListener('pointermove', onMove);
      grip.removeEventListener('pointerup', onUp);
      grip.removeEventListener('pointercancel', onUp);
      done();
    };
    grip.addEventListener('pointermove', onMove);
    grip.addEventListener('pointerup', onUp);
    grip.addEventListener('pointercancel', onUp);
  });
}

// The side's width, dragged by its left edge (the screen refits, its zoom
// following its stage).
export function resizableSide(side) {
  const grip = document.createElement('div');
  grip.className = 'side-grip';
  grip.setAttribute('role', 'separator');
  grip.setAttribute('aria-orientation', 'vertical');
  grip.title = 'Drag to widen or narrow the panels';
  side.prepend(grip);
  const kept = parseFloat(recall(SIDE_KEY));
  if (kept >= SIDE_MIN) side.style.width = `${kept}px`;
  let start = 0;
  grip.addEventListener('pointerdown', () => { start = side.getBoundingClientRect().width; });
  drag(grip, (dx) => {
    side.style.width = `${Math.max(SIDE_MIN, Math.round(start - dx))}px`;
  }, () => remember(SIDE_KEY, String(parseFloat(side.style.width))));
}

// The log's columns: fixed widths (a <col> each), each heading's right edge
// dragged; the table as wide as its columns.
export function resizableColumns(table) {
  const heads = [...table.tHead.rows[0].cells];
  const group = document.createElement('colgroup');
  const cols = heads.map(() => group.appendChild(document.createElement('col')));
  table.prepend(group);
  const ch = charWidth(table);
  let widths = COLUMN_CHARS.map((n) => Math.ceil(n * ch));
  try {
    const kept = JSON.parse(recall(COLUMNS_KEY));
    if (Array.isArray(kept) && kept.length === cols.length && kept.every((w) => w >= COLUMN_MIN)) widths = kept;
  } catch (_) { /* none kept */ }
  const apply = () => {
    cols.forEach((c, i) => { c.style.width = `${widths[i]}px`; });
    table.style.width = `${widths.reduce((a, b) => a + b, 0)}px`;
  };
  apply();
  heads.forEach((th, i) => {
    const grip = document.createElement('span');
    grip.className = 'col-grip';
    grip.title = 'Drag to widen or narrow the column';
    th.appendChild(grip);
    let start = 0;
    grip.addEventListener('pointerdown', () => { start = widths[i]; });
    drag(grip, (dx) => {
      widths[i] = Math.max(COLUMN_MIN, Math.round(start + dx));
      apply();
    }, () => remember(COLUMNS_KEY, JSON.stringify(widths)));
  });
}

// The width of a character in the table's font.
function charWidth(table) {
  const probe = document.createElement('span');
  probe.textContent = '0'.repeat(10);
  probe.style.visibility = 'hidden';
  probe.style.position = 'absolute';
  table.appendChild(probe);
  const w = probe.getBoundingClientRect().width / 10;
  probe.remove();
  return w > 0 ? w : 7;
}
