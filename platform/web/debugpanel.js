// debugpanel.js: the programs' debug output. The Debug panel beside the
// screen (toggled from the toolbar, off by default, remembered by the
// browser) shows the OutputDebugStringW lines of every program, newest
// last, the page keeping the last MAX_LINES; a program that faults shows
// as a notice above the screen until it is dismissed. Both follow the
// device's debug log with the long poll, one request at a time and no
// timer, so an idle page does nothing; a failed poll is tried again after
// a growing wait.
import { el } from './dom.js';
import { panelSwitch } from './panel.js';
import { POLL_LOST_MARGIN_MS } from './transport.js';

const SHOWN_KEY = 'ce.debug';
const WAIT_MS = 20000;
export const MAX_LINES = 1000;
const RETRY_MS = [1000, 2000, 5000, 10000];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A debug line as a row: the tick count, the program, the text.
export function debugRow(line) {
  const tr = document.createElement('tr');
  tr.dataset.seq = String(line.seq);
  tr.dataset.pid = String(line.pid);
  if (line.crash) tr.classList.add('debug-crash');
  el('td', 'debug-ticks', tr).textContent = String(line.ticks);
  el('td', 'debug-process', tr).textContent = `${line.process} (${line.pid})`;
  el('td', 'debug-text', tr).textContent = line.text;
  return tr;
}

export class DebugPanel {
  // parts: {panel, toggle, rows (the table body), scroller (its box),
  // clear, notices (where crash notices go)}; get(path, opts) asks the
  // device for JSON (transport.js); changed() is called when the panel
  // shows or hides.
  constructor(parts, { get, changed }) {
    Object.assign(this, parts);
    this.get = get;
    this.changed = changed;
    this.since = 0;
    this.clear.addEventListener('click', () => { this.rows.textContent = ''; });
    panelSwitch(this.panel, this.toggle, SHOWN_KEY, () => changed());
  }

  // Follows the device's debug log for as long as the page lives. The
  // lines kept before the page came fill the panel; only faults after it
  // came make notices.
  async follow() {
    let first = true;
    let failures = 0;
    for (;;) {
      let answer;
      try {
        const wait = first ? 0 : WAIT_MS;
        answer = await this.get(`/api/debug?since=${this.since}&wait=${wait}`,
                                { timeoutMs: wait + POLL_LOST_MARGIN_MS });
      } catch (_) {
        await sleep(RETRY_MS[Math.min(failures++, RETRY_MS.length - 1)]);
        continue;
      }
      failures = 0;
      this.take(answer.lines || [], !first);
      // A device started again numbers from 1: follow it from its start.
      this.since = answer.last < this.since ? 0 : answer.last;
      first = false;
    }
  }

  take(lines, notify) {
    if (!lines.length) return;
    const atEnd = this.scroller.scrollTop + this.scroller.clientHeight >= this.scroller.scrollHeight - 4;
    for (const line of lines) {
      this.rows.appendChild(debugRow(line));
      if (line.crash && notify) this.notice(line);
    }
    while (this.rows.childElementCount > MAX_LINES) this.rows.firstElementChild.remove();
    if (atEnd) this.scroller.scrollTop = this.scroller.scrollHeight;
  }

  // A notice that a program faulted, with its code and why, until closed.
  notice(line) {
    const n = el('div', 'notice', this.notices);
    n.setAttribute('role', 'alert');
    n.dataset.pid = String(line.pid);
    el('span', 'notice-text', n).textContent =
      `${line.process} (process ${line.pid}) crashed: ${line.crash}. Its backtrace is in the device's log.`;
    const close = el('button', 'notice-close', n);
    close.type = 'button';
    close.title = 'Dismiss';
    close.textContent = '×';
    close.addEventListener('click', () => { n.remove(); this.changed(); });
    this.changed();
  }
}
