// The message log (platform/web/spylog.js) and the Messages panel
// (spypanel.js) under node alone: records and late results as lines, the
// bound on lines, what the log says of records lost and of the window
// gone; and the panel on linkedom's document against a fake device: off
// until started, one poll at a time, pause and clear, the bound on rows,
// and the spy stopped on every way out.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { installDocument } from './document.mjs';
import { MAX_LINES, SpyLog, exactNumbers, hexOf, lineOf, passes, statusOf, textOf } from '../../../platform/web/spylog.js';
import { MessagesPanel, rowOf } from '../../../platform/web/spypanel.js';
import { Selection } from '../../../platform/web/selection.js';

const document = installDocument();

const BUTTON = 0x10024, MAIN = 0x10022;
// Records as the device gives them (README, "The message spy").
const posted = (seq, name, more = {}) => ({ seq, hwnd: BUTTON, class: 'Button', msg: 0x201, name, via: 'posted', wparam: 1, lparam: 0x140014, ...more });
const sent = (seq, name, result, more = {}) => ({
  seq, hwnd: MAIN, class: 'NotesSample', msg: 0x111, name, via: 'sent', from: 'thread', wparam: 0x65, lparam: BUTTON, result, ...more,
});
const late = (seq, of, result) => ({ seq, hwnd: MAIN, class: 'NotesSample', msg: 0x111, name: 'WM_COMMAND', of, result });
const answer = (records, more = {}) => ({ id: 7, hwnd: MAIN, records, last: records.length ? records.at(-1).seq : 0, lost: 0, ended: false, received: 0, ...more });

describe('records as lines', () => {
  test('each field as a person reads it, the numbers in hex', () => {
    // [record, what its line holds]
    const cases = [
      [posted(1, 'WM_LBUTTONDOWN'),
        { window: 'Button', name: 'WM_LBUTTONDOWN', via: 'posted', wparam: '0x1', lparam: '0x140014', result: null, pending: false }],
      [sent(2, 'WM_COMMAND', 0),
        { window: 'NotesSample', name: 'WM_COMMAND', via: 'sent', wparam: '0x65', lparam: '0x10024', result: '0', pending: false }],
      [sent(3, 'WM_APP+101', null, { from: 'other' }), { via: 'sent (other)', result: null, pending: true }],
      [sent(4, 'WM_NOTIFY', 0, { code: -402, notify: 'TVN_SELCHANGEDW' }), { name: 'WM_NOTIFY(TVN_SELCHANGEDW)' }],
      // No class known: the handle.
      [{ ...posted(5, 'WM_TIMER'), class: undefined }, { window: '0x00010024' }],
      // An LPARAM of -1, a WPARAM no double holds: the 64 bits they are.
      [posted(6, 'WM_APP+7', { wparam: 0xffffffffffffffffn, lparam: -1 }), { wparam: '0xffffffffffffffff', lparam: '0xffffffffffffffff' }],
      [sent(7, 'WM_GETTEXT', -1), { result: '-1' }],
    ];
    for (const [record, want] of cases) {
      const line = lineOf(record);
      const got = Object.fromEntries(Object.keys(want).map((k) => [k, line[k]]));
      assert.deepEqual(got, want, `#${record.seq} ${record.name}`);
      assert.equal(line.seq, record.seq);
    }
  });

  test('wide numbers parse exactly where the parser gives their source', () => {
    const big = '18446744073709551615';
    assert.equal(exactNumbers('wparam', Number(big), { source: big }), 18446744073709551615n);
    assert.equal(exactNumbers('lparam', -9223372036854775808, { source: '-9223372036854775808' }), -9223372036854775808n);
    assert.equal(exactNumbers('wparam', 5, { source: '5' }), 5, 'a safe number stays a number');
    assert.equal(exactNumbers('seq', Number(big), { source: big }), Number(big), 'only the parameters and the result');
    assert.equal(exactNumbers('wparam', Number(big), undefined), Number(big), 'no source: as parsed');
    assert.equal(hexOf(undefined), '');
  });
});

describe('the log', () => {
  test('keeps lines in order and fills in a late result', () => {
    const log = new SpyLog();
    const first = log.take(answer([posted(1, 'WM_LBUTTONDOWN'), sent(2, 'WM_COMMAND', null)]));
    assert.deepEqual(first.added.map((l) => l.seq), [1, 2]);
    assert.equal(log.lines[1].pending, true);
    const second = log.take(answer([posted(3, 'WM_LBUTTONUP'), late(4, 2, 5)]));
    assert.deepEqual(second.added.map((l) => l.seq), [3], 'a late result adds no line');
    assert.deepEqual(second.updated, [log.lines[1]]);
    assert.deepEqual([log.lines[1].result, log.lines[1].pending], ['5', false]);
    assert.deepEqual(log.lines.map((l) => l.name), ['WM_LBUTTONDOWN', 'WM_COMMAND', 'WM_LBUTTONUP']);
    assert.equal(log.since, 4);
    // A late result whose line was cleared meanwhile is dropped.
    log.take(answer([sent(5, 'WM_COMMAND', null)]));
    log.clear();
    assert.deepEqual(log.take(answer([late(6, 5, 0)])), { added: [], updated: [], dropped: 0 });
    assert.deepEqual([log.lines.length, log.since], [0, 6], 'clearing keeps the numbering');
  });

  test('keeps the last lines only, and forgets the results of those it dropped', () => {
    assert.equal(MAX_LINES, 1000);
    const log = new SpyLog(3);
    log.take(answer([sent(1, 'WM_COMMAND', null), posted(2, 'WM_TIMER')]));
    const change = log.take(answer([3, 4, 5].map((n) => posted(n, 'WM_TIMER'))));
    assert.equal(change.dropped, 2);
    assert.deepEqual(log.lines.map((l) => l.seq), [3, 4, 5]);
    assert.deepEqual(log.take(answer([late(6, 1, 0)])).updated, [], 'its line has gone');
    // A flood of a thousand and more in one answer keeps the newest.
    const flood = new SpyLog();
    flood.take(answer(Array.from({ length: 1500 }, (_, i) => posted(i + 1, 'WM_MOUSEMOVE'))));
    assert.deepEqual([flood.lines.length, flood.lines[0].seq, flood.bySeq.size], [1000, 501, 1000]);
  });

  test('counts the records it never got, and tells them and the end', () => {
    const log = new SpyLog();
    assert.deepEqual(statusOf(log), []);
    log.take(answer([posted(1, 'WM_TIMER'), posted(2, 'WM_TIMER')], { lost: 0 }));
    // The device's ring overran before the next read: 3 to 1,502 went.
    log.take(answer([posted(1503, 'WM_TIMER')], { lost: 1500 }));
    assert.equal(log.missed, 1500);
    assert.deepEqual(statusOf(log), [{ kind: 'lost', text: '1,500 lost' }]);
    // Records numbered up to `last` that did not come were lost too.
    log.take(answer([], { last: 1505 }));
    assert.equal(log.missed, 1502);
    log.take(answer([], { last: 1505, ended: true }));
    assert.deepEqual(statusOf(log).map((n) => n.kind), ['lost', 'ended']);
    assert.match(statusOf(log)[1].text, /ended/);
    // A reader who kept up lost nothing, however long the log has run
    // (the device's own count also holds the ring's records read before).
    const kept = new SpyLog();
    for (let n = 1; n <= 3000; n += 100) kept.take(answer(Array.from({ length: 100 }, (_, i) => posted(n + i, 'WM_TIMER')), { lost: Math.max(0, n - 901) }));
    assert.deepEqual(statusOf(kept), []);
  });

  test('a line as a row of the table, in its columns', () => {
    const row = rowOf(lineOf(sent(2, 'WM_COMMAND', null)));
    assert.equal(row.dataset.seq, '2');
    assert.deepEqual([...row.children].map((td) => [td.className.split(' ')[0], td.textContent]), [
      ['spy-seq', '2'], ['spy-window', 'NotesSample'], ['spy-name', 'WM_COMMAND'], ['spy-detail', ''], ['spy-via', 'sent'],
      ['spy-result', '…'], ['spy-wparam', '0x65'], ['spy-lparam', '0x10024']]);
    assert.equal(row.children[1].getAttribute('title'), 'NotesSample 0x00010022');
    assert.equal(rowOf(lineOf(posted(1, 'WM_LBUTTONDOWN'))).querySelector('.spy-result').textContent, '', 'posted: no result');
  });
});

test('the filter takes a family or a part of the name or detail, and a line as text keeps its columns', () => {
  const setText = { ...posted(1, 'WM_SETTEXT'), via: 'sent', from: 'thread', detail: '"notes"', result: 1 };
  const click = { ...posted(2, 'WM_LBUTTONDOWN'), detail: 'x=30 y=74', family: 'mouse' };
  const command = { ...posted(3, 'WM_COMMAND'), via: 'sent', from: 'thread', detail: 'id=101 BN_CLICKED from Button 0x00010024', family: 'notify', result: 0 };
  const lines = [setText, click, command].map(lineOf);
  const shown = (f) => lines.filter((l) => passes(l, f)).map((l) => l.name);
  const cases = [
    ['', ['WM_SETTEXT', 'WM_LBUTTONDOWN', 'WM_COMMAND']],
    ['mouse', ['WM_LBUTTONDOWN']],
    ['notify', ['WM_COMMAND']],
    ['keys', []],
    ['bn_clicked', ['WM_COMMAND']],
    ['  settext ', ['WM_SETTEXT']],
    ['"notes"', ['WM_SETTEXT']],
  ];
  for (const [f, want] of cases) assert.deepEqual(shown(f), want, `filter ${JSON.stringify(f)}`);
  assert.equal(textOf(lines[0]).split('\t').slice(2, 5).join('|'), 'WM_SETTEXT|"notes"|sent');
});

// ------------------------------------------------------------ the panel

// A device that answers the panel's requests as the spy routes do: POST
// /api/spy starts spy 7, GET /api/spy is held until the test answers it
// (or the page aborts it), POST /api/spy-stop is noted.
class FakeSpyDevice {
  constructor() {
    this.calls = [];
    this.held = [];               // GETs waiting: {path, resolve}
    this.mostHeld = 0;
    this.refuse = null;           // the next POST /api/spy fails with this reason
    this.wake = null;
  }

  call(path, { body, signal, keepalive } = {}) {
    this.calls.push({ path, body, keepalive: Boolean(keepalive) });
    const ok = (j) => Promise.resolve({ text: async () => JSON.stringify(j) });
    if (path === '/api/spy-stop') return ok({ ok: true });
    if (path === '/api/spy') {
      if (this.refuse) return Promise.reject(new Error(this.refuse));
      return ok({ id: 7, hwnd: body.hwnd, pid: 3, lease: 30000, received: 0 });
    }
    return new Promise((resolve, reject) => {
      const entry = { path, resolve: (j) => resolve({ text: async () => JSON.stringify(j) }) };
      this.held.push(entry);
      this.mostHeld = Math.max(this.mostHeld, this.held.length);
      signal.addEventListener('abort', () => {
        this.held = this.held.filter((e) => e !== entry);
        reject(new DOMException('aborted', 'AbortError'));
      });
      if (this.wake) this.wake();
    });
  }

  // The next GET, once the panel has asked.
  async nextPoll() {
    while (!this.held.length) await new Promise((r) => { this.wake = r; });
    return this.held[0];
  }

  // Answers the held GET with these records; resolves once the panel has drawn them.
  async feed(records, more = {}) {
    const poll = await this.nextPoll();
    this.held.shift();
    poll.resolve(answer(records, more));
    await new Promise((r) => setImmediate(r));
    return poll.path;
  }

  stops() { return this.calls.filter((c) => c.path === '/api/spy-stop'); }
  polls() { return this.calls.filter((c) => c.path.startsWith('/api/spy?')); }
}

function makePanel({ shown = true } = {}) {
  const e = (tag, type) => {
    const n = document.createElement(tag);
    if (type) n.type = type;
    document.body.appendChild(n);
    return n;
  };
  const parts = {
    panel: e('section'), toggle: e('button'), target: e('div'), start: e('button'), childrenBox: e('input', 'checkbox'),
    pause: e('button'), clear: e('button'), status: e('div'), scroller: e('div'), rows: e('tbody'),
  };
  const device = new FakeSpyDevice();
  const selection = new Selection();
  const panel = new MessagesPanel(parts, { call: (p, o) => device.call(p, o), selection, changed: () => {} });
  if (shown !== panel.shownPanel) parts.toggle.click();
  const rowSeqs = () => [...parts.rows.children].map((r) => Number(r.dataset.seq));
  const notes = () => [...parts.status.children].map((n) => n.dataset.note);
  const started = async () => {
    parts.start.click();
    await device.nextPoll();
  };
  return { parts, device, selection, panel, rowSeqs, notes, started };
}

describe('the panel', () => {
  test('spies only once started, on the chosen window, one poll at a time', async () => {
    const p = makePanel();
    assert.equal(p.parts.start.disabled, true, 'nothing chosen: nothing to start');
    assert.match(p.parts.target.textContent, /Choose a window/);
    p.selection.set(MAIN);
    assert.equal(p.parts.start.disabled, false);
    assert.deepEqual(p.device.calls, [], 'choosing a window starts nothing');
    p.parts.childrenBox.checked = true;
    await p.started();
    assert.deepEqual(p.device.calls[0], { path: '/api/spy', body: { hwnd: MAIN, children: true }, keepalive: false });
    assert.equal(p.parts.panel.dataset.state, 'following');
    assert.equal(p.parts.childrenBox.disabled, true, 'the option is fixed while it runs');
    assert.equal(await p.device.feed([posted(1, 'WM_LBUTTONDOWN'), sent(2, 'WM_COMMAND', null)]), '/api/spy?id=7&since=0&wait=20000');
    assert.deepEqual(p.rowSeqs(), [1, 2]);
    assert.equal(p.parts.rows.children[1].querySelector('.spy-result').textContent, '…');
    assert.equal(await p.device.feed([posted(3, 'WM_LBUTTONUP'), late(4, 2, 0)]), '/api/spy?id=7&since=2&wait=20000');
    assert.deepEqual(p.rowSeqs(), [1, 2, 3]);
    assert.equal(p.parts.rows.children[1].querySelector('.spy-result').textContent, '0', 'the late result filled in');
    assert.equal((await p.device.nextPoll()).path, '/api/spy?id=7&since=4&wait=20000');
    assert.equal(p.device.mostHeld, 1, 'one request outstanding at a time');
    p.parts.start.click();
  });

  test('pause keeps the rows still while the log collects; clear empties it', async () => {
    const p = makePanel();
    p.selection.set(MAIN);
    await p.started();
    await p.device.feed([posted(1, 'WM_TIMER')]);
    p.parts.pause.click();
    assert.equal(p.parts.pause.getAttribute('aria-pressed'), 'true');
    await p.device.feed([posted(2, 'WM_TIMER'), posted(3, 'WM_TIMER')]);
    assert.deepEqual(p.rowSeqs(), [1], 'still while paused');
    assert.deepEqual(p.notes(), ['paused']);
    assert.match(p.parts.status.textContent, /2 new/);
    p.parts.pause.click();
    assert.deepEqual(p.rowSeqs(), [1, 2, 3], 'all of it once resumed');
    assert.deepEqual(p.notes(), []);
    p.parts.clear.click();
    assert.deepEqual(p.rowSeqs(), []);
    await p.device.feed([posted(4, 'WM_TIMER')]);
    assert.deepEqual(p.rowSeqs(), [4], 'it follows on after a clear');
    // A flood keeps the rows to the bound, the newest last.
    await p.device.feed(Array.from({ length: 1200 }, (_, i) => posted(5 + i, 'WM_MOUSEMOVE')));
    assert.equal(p.parts.rows.childElementCount, 1000);
    assert.deepEqual([p.rowSeqs()[0], p.rowSeqs().at(-1)], [205, 1204]);
    p.parts.start.click();
  });

  test('the spy stops on Stop, another window chosen, the panel closed, the page left', async () => {
    // [what the person does, whether the stop must outlive the page]
    const ways = [
      ['Stop', (p) => p.parts.start.click(), false],
      ['another window', (p) => p.selection.set(BUTTON), false],
      ['panel closed', (p) => p.parts.toggle.click(), false],
      ['page left', () => window.dispatchEvent(new window.Event('pagehide')), true],
    ];
    for (const [what, act, keepalive] of ways) {
      const p = makePanel();
      p.selection.set(MAIN);
      await p.started();
      const poll = await p.device.nextPoll();
      act(p);
      assert.deepEqual(p.device.stops(), [{ path: '/api/spy-stop', body: { id: 7 }, keepalive }], what);
      assert.deepEqual(p.device.held, [], `${what}: the poll was given up`);
      assert.equal(p.parts.panel.dataset.state, 'stopped', what);
      poll.resolve(answer([posted(1, 'WM_TIMER')]));
      await new Promise((r) => setImmediate(r));
      assert.deepEqual([p.device.polls().length, p.rowSeqs()], [1, []], `${what}: nothing more asked or drawn`);
      window.dispatchEvent(new window.Event('pagehide'));    // a page left later stops nothing more
      assert.equal(p.device.stops().length, 1, what);
    }
    // The same window chosen again is no change.
    const p = makePanel();
    p.selection.set(MAIN);
    await p.started();
    p.selection.set(MAIN);
    assert.deepEqual(p.device.stops(), []);
    p.parts.start.click();
  });

  test('a window gone ends the log, which says so; a refusal is shown', async () => {
    const p = makePanel();
    p.selection.set(MAIN);
    await p.started();
    await p.device.feed([posted(1, 'WM_TIMER'), posted(4, 'WM_TIMER')]);
    assert.deepEqual(p.notes(), ['lost']);
    await p.device.feed([], { last: 4, ended: true });
    assert.deepEqual(p.notes(), ['lost', 'ended']);
    assert.equal(p.parts.panel.dataset.state, 'stopped');
    assert.deepEqual(p.device.stops().map((c) => c.body), [{ id: 7 }], 'the device keeps an ended spy until it is stopped');
    assert.deepEqual(p.rowSeqs(), [1, 4], 'the log stays to be read');
    // Started again: a new log.
    p.device.refuse = "400: the shell's own windows run no window procedure to spy on";
    p.parts.start.click();
    await new Promise((r) => setImmediate(r));
    assert.deepEqual([p.notes(), p.rowSeqs(), p.parts.panel.dataset.state], [['error'], [], 'stopped']);
    assert.match(p.parts.status.textContent, /shell's own windows/);
  });
});
