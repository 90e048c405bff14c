// spylog.js: the message log the Messages panel shows, apart from the page:
// the device's spy records turned into lines (one a message, named as the
// device names them, wParam and lParam in hex), late results filled into
// the lines they complete, the page's own bound on lines, and what the log
// says of itself (records it missed, the window gone). It holds no Win32
// number: names, classes and the sent/posted kind are the device's.
import { handleText } from './dom.js';

// Lines the page keeps: a flood drops the oldest.
export const MAX_LINES = 1000;

// The field names whose values are pointer-sized numbers: parsed exactly
// (as BigInt) where a double would round them.
const WIDE = new Set(['wparam', 'lparam', 'result']);

// A JSON.parse reviver that keeps wide numbers exact where the parser
// gives their source text (it does in current browsers).
export function exactNumbers(key, value, context) {
  if (typeof value !== 'number' || Number.isSafeInteger(value) || !WIDE.has(key)) return value;
  const source = context && context.source;
  return typeof source === 'string' && /^-?\d+$/.test(source) ? BigInt(source) : value;
}

// A parameter as the number it is, in hex: a negative one as the 64-bit
// pattern it holds (an LPARAM of -1 is 0xffffffffffffffff).
export function hexOf(v) {
  if (typeof v !== 'bigint' && !Number.isInteger(v)) return '';
  return `0x${BigInt.asUintN(64, BigInt(v)).toString(16)}`;
}

// How a message came: posted, or sent from its own thread or from another
// program (or the device).
function viaOf(r) {
  if (r.via !== 'sent') return r.via || '';
  return r.from === 'other' ? 'sent (other)' : 'sent';
}

// One record as a line: {seq, hwnd, window, name, detail, family, via,
// wparam, lparam, result, pending}. `result` is null for a posted message and for a sent
// one whose procedure has not returned (`pending`).
export function lineOf(r) {
  const sent = r.via === 'sent';
  return {
    seq: r.seq,
    hwnd: r.hwnd,
    window: r.class || handleText(r.hwnd),
    name: r.notify ? `${r.name}(${r.notify})` : r.name,
    detail: r.detail || '',          // what the parameters say, as the device decodes them
    family: r.family || '',
    via: viaOf(r),
    wparam: hexOf(r.wparam),
    lparam: hexOf(r.lparam),
    result: sent && r.result !== null && r.result !== undefined ? String(r.result) : null,
    pending: sent && (r.result === null || r.result === undefined),
  };
}

// Whether a line passes a filter: a family's word (mouse, keys, notify,
// control) or a part of the message's name or what it says, without case.
export function passes(line, filter) {
  const f = (filter || '').trim().toLowerCase();
  if (!f) return true;
  if (['mouse', 'keys', 'notify', 'control'].includes(f)) return line.family === f;
  return `${line.name} ${line.detail}`.toLowerCase().includes(f);
}

// A line as text, tab-separated as its row shows it.
export function textOf(line) {
  const result = line.pending ? '…' : line.result ?? '';
  return [line.seq, line.window, line.name, line.detail, line.via, result, line.wparam, line.lparam].join('\t');
}

export class SpyLog {
  constructor(max = MAX_LINES) {
    this.max = max;
    this.clear();
    this.since = 0;              // the last record number read
    this.missed = 0;             // records the log never got (gaps in the numbers)
    this.ended = false;
  }

  // Empties the lines; the numbering, the count missed and the end stay.
  clear() {
    this.lines = [];
    this.bySeq = new Map();      // the lines kept, by record number
  }

  // A GET /api/spy answer: {added, updated, dropped}: the lines it added,
  // the kept lines a late result completed, and how many of the oldest
  // went for the bound.
  take(answer) {
    const added = [], updated = [];
    for (const r of answer.records || []) {
      if (r.seq > this.since + 1) this.missed += r.seq - this.since - 1;
      this.since = Math.max(this.since, r.seq);
      if (r.of !== undefined) {
        const line = this.bySeq.get(r.of);
        if (!line) continue;     // its line has gone (cleared, or beyond the bound)
        line.result = String(r.result);
        line.pending = false;
        updated.push(line);
        continue;
      }
      const line = lineOf(r);
      this.lines.push(line);
      this.bySeq.set(line.seq, line);
      added.push(line);
    }
    // Records numbered beyond the last one given were lost too.
    if (answer.last > this.since) {
      this.missed += answer.last - this.since;
      this.since = answer.last;
    }
    if (answer.ended) this.ended = true;
    const dropped = Math.max(0, this.lines.length - this.max);
    for (const line of this.lines.splice(0, dropped)) this.bySeq.delete(line.seq);
    return { added, updated: updated.filter((l) => this.bySeq.has(l.seq)), dropped };
  }
}

// What the log says of itself, as notes {kind, text}: the records it
// missed (the device's ring overran before the page read them) when any,
// and that the window has gone.
export function statusOf(log) {
  const notes = [];
  if (log.missed > 0) notes.push({ kind: 'lost', text: `${log.missed.toLocaleString('en')} lost` });
  if (log.ended) notes.push({ kind: 'ended', text: 'ended: the window has gone' });
  return notes;
}
