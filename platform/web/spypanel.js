// spypanel.js: the Messages panel beside the screen (toggled from the
// toolbar, off by default, remembered by the browser): the log of the
// messages the page's selected window (selection.js) receives, from the
// device's message spy. Spying costs the window's program something, so it
// runs only from the person's Start until Stop, another window chosen, the
// panel closed or the page left (pagehide: a keepalive request, which
// outlives the page); the device's lease ends a spy whose page died anyway.
// It follows the spy with the long poll, one request at a time and no
// timer, so an idle page does nothing. Pause keeps the lines still while
// the log keeps collecting; the log keeps the last MAX_LINES (spylog.js).
import { el, handleText } from './dom.js';
import { panelSwitch } from './panel.js';
import { SpyLog, exactNumbers, passes, statusOf, textOf } from './spylog.js';
import { POLL_LOST_MARGIN_MS } from './transport.js';

const SHOWN_KEY = 'ce.messages';
// The long poll's wait. The device holds a poll no longer than it is asked
// to (nor than its own limit), so past this wait by the transport's margin
// the poll counts as lost, whatever the device's limit.
const WAIT_MS = 20000;
// The result beside how the message came, the parameters (pointers are
// wide) last.
const COLUMNS = ['seq', 'window', 'name', 'detail', 'via', 'result', 'wparam', 'lparam'];

// A line of the log as a row of the table.
export function rowOf(line) {
  const tr = document.createElement('tr');
  tr.dataset.seq = String(line.seq);
  for (const key of COLUMNS) el('td', `spy-${key}`, tr).textContent = key === 'result' ? '' : String(line[key]);
  const handle = handleText(line.hwnd);
  tr.children[COLUMNS.indexOf('window')].title = line.window === handle ? handle : `${line.window} ${handle}`;
  fillResult(tr, line);
  return tr;
}

function fillResult(tr, line) {
  const td = tr.children[COLUMNS.indexOf('result')];
  td.textContent = line.pending ? '…' : line.result ?? '';
  td.title = line.pending ? 'its procedure has not returned yet' : '';
  td.classList.toggle('pending', line.pending);
}

export class MessagesPanel {
  // parts: {panel, toggle, target, start, childrenBox, pause, clear, status,
  // scroller (the log's box), rows (its table body), filter, copy} elements;
  // call(path, {body, signal, keepalive, timeoutMs}) asks the device (transport.js);
  // selection the page's; changed() is called when the panel shows or hides.
  constructor(parts, { call, selection, changed }) {
    Object.assign(this, parts);
    this.call = call;
    this.selection = selection;
    this.changed = changed;
    this.shownPanel = false;
    this.byHwnd = new Map();          // the screen's windows, for the target's name
    this.session = null;              // the spy followed: {hwnd, id, abort, log}
    this.log = new SpyLog();          // the log shown (the last spy's once stopped)
    this.rowOfLine = new WeakMap();
    this.paused = false;
    this.unseen = 0;                  // lines collected while paused
    this.error = '';
    this.start.addEventListener('click', () => (this.session ? this.stop() : this.begin()));
    this.pause.addEventListener('click', () => this.setPaused(!this.paused));
    this.clear.addEventListener('click', () => this.empty());
    if (this.filter) this.filter.addEventListener('input', () => this.applyFilter());
    if (this.copy) this.copy.addEventListener('click', () => this.copyLog());
    selection.addEventListener('change', () => this.selected());
    window.addEventListener('pagehide', () => this.stop({ leaving: true }));
    panelSwitch(this.panel, this.toggle, SHOWN_KEY, (on) => this.shown(on));
  }

  shown(on) {
    this.shownPanel = on;
    if (!on) this.stop();
    this.showState();
    this.changed();
  }

  // The screen drawn (byHwnd: its windows by handle): the target's name follows it.
  show(byHwnd) {
    this.byHwnd = byHwnd;
    if (this.shownPanel) this.showTarget();
  }

  selected() {
    if (this.session && this.session.hwnd !== this.selection.hwnd) this.stop();
    this.showState();
  }

  // Starts a spy on the selected window and follows it; the log starts
  // anew, not paused.
  async begin() {
    const hwnd = this.selection.hwnd;
    if (hwnd === null || this.session) return;
    const s = { hwnd, id: null, abort: new AbortController(), log: new SpyLog() };
    this.session = s;
    this.error = '';
    this.log = s.log;
    this.paused = false;
    this.unseen = 0;
    this.redraw();
    this.showState();
    let started;
    try {
      // Not aborted by a stop meanwhile: the spy it starts is stopped once its id is known.
      started = await this.ask('/api/spy', { body: { hwnd, children: this.childrenBox.checked } });
    } catch (e) {
      if (this.session === s) this.fail(e);
      return;
    }
    s.id = started.id;
    if (this.session !== s) { this.sendStop(s.id, false); return; }
    this.panel.dataset.spy = String(s.id);
    this.showState();
    this.follow(s);
  }

  // Reads the spy's records with the long poll, one request at a time,
  // until it stops or its window has gone.
  async follow(s) {
    while (this.session === s) {
      let answer;
      try {
        answer = await this.ask(`/api/spy?id=${s.id}&since=${s.log.since}&wait=${WAIT_MS}`,
          { signal: s.abort.signal, timeoutMs: WAIT_MS + POLL_LOST_MARGIN_MS });
      } catch (e) {
        if (this.session === s) this.fail(e);
        return;
      }
      if (this.session !== s) return;
      this.take(answer);
      if (s.log.ended) this.stop();     // the device keeps an ended spy a few seconds; this frees it now
    }
  }

  // A JSON answer of the device, its wide numbers exact.
  async ask(path, opts) {
    return JSON.parse(await (await this.call(path, opts)).text(), exactNumbers);
  }

  // Ends the spy followed, if any (leaving: the page is going).
  stop({ leaving = false } = {}) {
    const s = this.session;
    if (!s) return;
    this.session = null;
    s.abort.abort();
    if (s.id !== null) this.sendStop(s.id, leaving);
    this.showState();
  }

  sendStop(id, keepalive) {
    this.call('/api/spy-stop', { body: { id }, keepalive }).catch(() => { /* its lease ends it */ });
  }

  fail(e) {
    this.stop();
    this.error = e.name === 'TimeoutError' ? 'stopped: the device did not answer' : e.message;
    this.showState();
  }

  take(answer) {
    const change = this.log.take(answer);
    if (this.paused) this.unseen += change.added.length;
    else this.drawChange(change);
    this.showState();
  }

  // The rows follow the log: new ones at the end, late results filled in,
  // the oldest gone beyond the bound; the newest scrolled into view.
  drawChange({ added, updated }) {
    for (const line of updated) {
      const tr = this.rowOfLine.get(line);
      if (tr) fillResult(tr, line);
    }
    const rows = added.map((line) => this.rowFor(line));
    this.rows.append(...rows);
    while (this.rows.childElementCount > this.log.lines.length) this.rows.firstElementChild.remove();
    if (rows.length) this.scroller.scrollTop = this.scroller.scrollHeight;
  }

  rowFor(line) {
    const tr = rowOf(line);
    tr.hidden = !passes(line, this.filter && this.filter.value);
    this.rowOfLine.set(line, tr);
    return tr;
  }

  // Shows the lines the filter passes.
  applyFilter() {
    const f = this.filter ? this.filter.value : '';
    for (const line of this.log.lines) {
      const tr = this.rowOfLine.get(line);
      if (tr) tr.hidden = !passes(line, f);
    }
  }

  // The log's lines the filter passes, as text (a line each, tab-separated).
  logText() {
    const f = this.filter ? this.filter.value : '';
    return this.log.lines.filter((l) => passes(l, f)).map(textOf).join('\n');
  }

  async copyLog() {
    try {
      await navigator.clipboard.writeText(this.logText());
    } catch (_) {
      this.error = 'the browser did not let the page copy the log';
    }
  }

  redraw() {
    this.rowOfLine = new WeakMap();
    this.rows.replaceChildren(...this.log.lines.map((line) => this.rowFor(line)));
    this.scroller.scrollTop = this.scroller.scrollHeight;
  }

  setPaused(on) {
    this.paused = on;
    this.unseen = 0;
    if (!on) this.redraw();
    this.showState();
  }

  empty() {
    this.log.clear();
    this.unseen = 0;
    this.redraw();
    this.showState();
  }

  // The controls, the target and the notes as things stand.
  showState() {
    const on = this.session !== null;
    this.panel.dataset.state = on ? (this.session.id === null ? 'starting' : 'following') : 'stopped';
    this.start.textContent = on ? 'Stop' : 'Start';
    this.start.setAttribute('aria-pressed', String(on));
    this.start.disabled = !on && this.selection.hwnd === null;
    this.childrenBox.disabled = on;
    this.pause.setAttribute('aria-pressed', String(this.paused));
    this.showTarget();
    const notes = statusOf(this.log);
    if (this.paused && this.unseen) notes.push({ kind: 'paused', text: `paused: ${this.unseen.toLocaleString('en')} new` });
    if (this.error) notes.push({ kind: 'error', text: this.error });
    this.status.replaceChildren(...notes.map(({ kind, text }) => {
      const n = el('span', `spy-note ${kind}`);
      n.dataset.note = kind;
      n.textContent = text;
      return n;
    }));
  }

  // The window the log is of (while it runs) or would be of: its class and handle.
  showTarget() {
    const hwnd = this.session ? this.session.hwnd : this.selection.hwnd;
    const w = this.byHwnd.get(hwnd);
    let text = 'Choose a window in the inspector, then Start.';
    if (hwnd !== null) text = `${w ? w.class : 'Window'} ${handleText(hwnd)}${w ? '' : ' (not on the screen)'}`;
    if (this.target.textContent !== text) this.target.textContent = text;
  }
}
