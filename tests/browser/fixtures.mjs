// Fixture screens and a fake device for the page tests: the page's own
// files are served through request interception (no device, no network),
// and /api/* is answered by a fake that records what the page sends and
// holds long polls until the test changes the screen.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { WEB_DIR, findWindow } from './helpers.mjs';

export const ORIGIN = 'http://127.0.0.1:9';   // never contacted: every request is intercepted
export const TOKEN = 'fixture-token';
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

// ------------------------------------------------------------ fixtures

// The sizes the device lays controls out with, as it sends them: written
// from the device's own definition by the build (tests/browser/CMakeLists.txt).
function deviceMetrics() {
  const build = process.env.CE_BUILD_DIR;
  if (!build) throw new Error('CE_BUILD_DIR must name the build folder (its screen-metrics.json)');
  return JSON.parse(readFileSync(path.join(build, 'tests', 'browser', 'screen-metrics.json'), 'utf8'));
}
export const METRICS = deviceMetrics();

// What the device says a control is ("look"), by kind.
export const LOOK = {
  text: { kind: 'text', align: 'left', wrap: true, prefix: true },
  push: { kind: 'push', default: false, multiline: false },
  check: { kind: 'check', leftText: false },
  radio: { kind: 'radio', leftText: false },
  groupbox: { kind: 'groupbox' },
  edit: { kind: 'edit', align: 'left', multiline: false, password: false, border: false },
};
export const look = (kind, more = {}) => ({ ...LOOK[kind], ...more });

export function win(hwnd, cls, title, rect, o = {}) {
  const w = {
    hwnd, pid: 3, process: 'Fixture.exe', class: cls, title, id: o.id ?? 0,
    rect, client: o.client ?? rect, visible: o.visible ?? true, enabled: o.enabled ?? true,
    parent: o.parent ?? 0, owner: 0, caption: o.caption ?? null, state: o.state ?? null, children: o.children ?? [],
  };
  if (o.look) w.look = o.look;
  return w;
}
export const child = (hwnd, cls, title, rect, look, o = {}) => win(hwnd, cls, title, rect, { ...o, look, parent: 0x100 });

// A 16x16 icon: opaque red top-left pixel, transparent next to it, then a
// blue/yellow checkerboard.
function fixtureIcon() {
  const px = Buffer.alloc(16 * 16 * 4);
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 16; x++) {
      const c = (x + y) % 2 ? [0, 0, 255, 255] : [255, 255, 0, 255];
      px.set(c, (y * 16 + x) * 4);
    }
  }
  px.set([255, 0, 0, 255], 0);
  px.set([0, 0, 0, 0], 4);
  return { width: 16, height: 16, rgba: px.toString('base64') };
}

export const H = {
  desktop: 0x1, taskbar: 0x10, main: 0x100, popup: 0x200,
  amp: 0x101, noprefix: 0x102, center: 0x103, right: 0x104, lines: 0x105,
  okbtn: 0x106, pushed: 0x107, check: 0x108, radio: 0x109, group: 0x10A, pwd: 0x10B,
  hidden: 0x10C, panel: 0x10D, clipped: 0x10E, under: 0x10F, tri: 0x110, off: 0x111,
};

export function baseScreen(version = 1, profile = 'ppc') {
  return {
    version, profile, width: 240, height: 320, foreground: H.main, focus: H.pwd, clock: '12:34',
    metrics: METRICS,
    sip: { on: false, rect: [0, 240, 240, 320] },
    tray: [{ index: 0, hwnd: H.main, pid: 3, id: 7, tip: 'フィクスチャ', rect: [196, 5, 212, 21], icon: fixtureIcon() }],
    taskbar: { hwnd: H.taskbar, title: null, ok: null, start: [0, 0, 22, 26], startOpen: false, buttons: [] },
    windows: [
      win(H.popup, 'Dialog', 'ポップアップ', [20, 60, 220, 140], {
        client: [21, 79, 219, 139],
        caption: { rect: [21, 61, 219, 79], ok: [190, 62, 216, 78], close: null },
      }),
      win(H.taskbar, 'HHTaskBar', '', [0, 0, 240, 26]),
      win(H.main, 'Dialog', 'メイン', [0, 26, 240, 320], {
        children: [
          child(H.amp, 'STATIC', 'A&&B &File', [4, 30, 120, 46], LOOK.text),
          child(H.noprefix, 'STATIC', '&Raw', [124, 30, 236, 46], look('text', { prefix: false })),
          child(H.center, 'STATIC', '中央', [4, 150, 120, 166], look('text', { align: 'center' })),
          child(H.right, 'STATIC', '右', [124, 150, 236, 166], look('text', { align: 'right' })),
          child(H.lines, 'STATIC', 'line1\nline2', [4, 170, 120, 200], LOOK.text),
          child(H.okbtn, 'BUTTON', '&OK', [4, 204, 64, 224], look('push', { default: true })),
          child(H.pushed, 'BUTTON', '押下', [70, 204, 130, 224], LOOK.push, { state: { pushed: true, check: 'unchecked' } }),
          child(H.check, 'BUTTON', 'Check', [136, 204, 236, 220], LOOK.check, { state: { pushed: false, check: 'checked' } }),
          child(H.radio, 'BUTTON', 'Radio', [136, 222, 236, 238], LOOK.radio, { state: { pushed: false, check: 'unchecked' } }),
          child(H.tri, 'BUTTON', 'Tri', [136, 240, 236, 256], LOOK.check, { state: { pushed: false, check: 'indeterminate' } }),
          child(H.group, 'BUTTON', 'Group', [4, 228, 130, 250], LOOK.groupbox),
          child(H.off, 'BUTTON', 'Off', [124, 280, 236, 296], LOOK.push, { enabled: false }),
          child(H.pwd, 'EDIT', 'secret', [4, 300, 120, 318], look('edit', { border: true, password: true })),
          child(H.hidden, 'STATIC', 'Hidden', [124, 300, 236, 318], LOOK.text, { visible: false }),
          // Under the popup: covered where the popup lies on top of it.
          child(H.under, 'STATIC', 'Underneath', [30, 100, 200, 116], LOOK.text),
          // A panel whose child sticks out past the panel's right edge.
          child(H.panel, 'Panel', '', [10, 256, 110, 296], undefined, {
            children: [win(H.clipped, 'STATIC', 'Clipped text here', [60, 266, 200, 286], { parent: H.panel, look: LOOK.text })],
          }),
        ],
      }),
      win(H.desktop, 'DesktopExplorerWindow', '', [0, 0, 240, 320]),
    ],
  };
}

// What the base screen's texts show a person, and the text each carries
// (data-text): [hwnd, shown, raw].
export const SHOWN_TEXTS = [
  [H.amp, 'A&B File', 'A&&B &File'],
  [H.noprefix, '&Raw', '&Raw'],
  [H.center, '中央', '中央'],
  [H.lines, 'line1\nline2', 'line1\nline2'],
  [H.okbtn, 'OK', '&OK'],
  [H.check, 'Check', 'Check'],
  [H.group, 'Group', 'Group'],
  [H.pwd, '******', 'secret'],
  [H.popup, 'ポップアップ', 'ポップアップ'],
];

// The base screen with a menu on top, and a report list view (scrolled by
// one row) and a tree view in the main window.
export function viewsScreen() {
  const s = baseScreen(1);
  s.windows.unshift(win(0x300, '#32768', '', [100, 40, 200, 100], {
    client: [101, 41, 199, 99],
    state: { items: [
      { text: '開く(&O)\tCtrl+O', separator: false, grayed: false, highlighted: true, rect: [101, 41, 199, 59] },
      { text: '', separator: true, grayed: false, highlighted: false, rect: [101, 59, 199, 65] },
      { text: '閉じる', separator: false, grayed: true, highlighted: false, rect: [101, 65, 199, 83] },
    ] },
  }));
  s.windows.find((w) => w.hwnd === H.main).children.unshift(
    child(0x400, 'SysListView32', '', [0, 30, 240, 100], undefined, { state: {
      mode: 'report', top: 1,
      columns: [{ text: '名前', width: 120, align: 'left' }, { text: 'サイズ', width: 60, align: 'right' }],
      items: [{ texts: ['scrolled', '0'], selected: false }, { texts: ['alpha', '12'], selected: false },
              { texts: ['beta', '345'], selected: true }],
    } }),
    child(0x500, 'SysTreeView32', '', [0, 100, 240, 160], undefined, { state: { items: [
      { text: 'ルート', depth: 0, expanded: true, hasChildren: true, selected: false },
      { text: '子', depth: 1, expanded: false, hasChildren: false, selected: true },
    ] } }),
  );
  return s;
}

// The base screen with a tree of lines and buttons whose items do not fit
// (0x600, with its scroll bar) and a list view whose item does (0x700).
export function treeScreen() {
  const s = baseScreen(1);
  s.windows.find((w) => w.hwnd === H.main).children.unshift(
    child(0x600, 'SysTreeView32', '', [0, 100, 240, 180], undefined, { state: {
      itemHeight: 16, indent: 12, buttons: true, lines: true, linesAtRoot: true,
      vscroll: { pos: 0, page: 5, total: 9, width: 13, thumb: [13, 30] },
      items: [
        { text: 'ルート', depth: 0, expanded: true, hasChildren: true, first: true, last: false, levels: '' },
        { text: 'A', depth: 1, expanded: false, hasChildren: true, first: false, last: false, levels: '1' },
        { text: 'B', depth: 1, expanded: true, hasChildren: true, first: false, last: true, levels: '1' },
        { text: 'B1', depth: 2, expanded: false, hasChildren: false, first: false, last: true, levels: '10' },
        { text: 'C', depth: 0, expanded: false, hasChildren: false, first: false, last: true, levels: '' },
      ] } }),
    child(0x700, 'SysListView32', '', [0, 30, 240, 100], undefined, { state: {
      mode: 'list', top: 0, itemHeight: 16, columnWidth: 113, items: [{ texts: ['one.txt'], selected: false }] } }),
  );
  return s;
}

// The base screen with a list box scrolled by one row, its second row
// selected and its caret on the third, with the focus (0x800); a drop-down
// list showing "pear" with its list down (0x900), and the list (0xa00).
export function listsScreen() {
  const s = baseScreen(1);
  s.focus = 0x800;
  s.windows.unshift(win(0xa00, 'ComboLBox', '', [10, 142, 130, 192], { client: [11, 143, 129, 191], state: {
    top: 0, itemHeight: 16, caret: 1, multiple: false,
    items: [{ text: 'apple', selected: false }, { text: 'pear', selected: true }] } }));
  s.windows.find((w) => w.hwnd === H.main).children.unshift(
    child(0x800, 'ListBox', '', [0, 30, 120, 94], undefined, { state: {
      top: 1, itemHeight: 16, caret: 2, multiple: false,
      vscroll: { pos: 1, page: 4, total: 6, width: 13, thumb: [20, 20] },
      items: ['zero', 'one', 'two', 'three', 'four', 'five', 'six'].map((text, i) => ({ text, selected: i === 1 })),
    } }),
    child(0x900, 'ComboBox', 'pear', [10, 120, 130, 142], { kind: 'dropdownlist' },
      { state: { dropped: true, selected: 1, buttonWidth: 13 } }),
  );
  return s;
}

// The device's answers as a page follows the base screen: a whole screen
// with its icon named by a hash (id "a", version 5), then one patch per step,
// each against the answer before it (ids "v6", "v7", ...), each also moving
// the version on. [{what, answer}], the whole screen first.
export function patchAnswers() {
  const whole = baseScreen(5);
  const pixels = whole.tray[0].icon;
  whole.tray[0].icon = { hash: 'h1', width: 16, height: 16 };
  const popupCaption = { rect: [21, 161, 219, 179], ok: [190, 162, 216, 178], close: null };
  const steps = [
    ['the version alone', []],
    ["a control's text", [{ op: 'replace', path: '/windows/2/children/2/title', value: '真ん中' }]],
    ['the focus', [{ op: 'replace', path: '/focus', value: H.okbtn }]],
    ["the foreground window's title", [{ op: 'replace', path: '/windows/2/title', value: '新メイン' }]],
    ['the clock', [{ op: 'replace', path: '/clock', value: '12:35' }]],
    ['a window moved down', [
      { op: 'replace', path: '/windows/0/rect', value: [20, 160, 220, 240] },
      { op: 'replace', path: '/windows/0/client', value: [21, 179, 219, 239] },
      { op: 'replace', path: '/windows/0/caption', value: popupCaption }]],
    ['a control hidden', [{ op: 'replace', path: '/windows/2/children/0/visible', value: false }]],
    ['a window opened on top', [{ op: 'add', path: '/windows/0', value: win(0x300, 'Dialog', '新しい窓', [0, 100, 120, 130],
      { children: [child(0x301, 'STATIC', '上', [2, 102, 100, 128], LOOK.text)] }) }]],
    ['a window closed', [{ op: 'remove', path: '/windows/1' }]],
    ['the input panel raised', [
      { op: 'add', path: '/windows/0', value: win(0x600, 'SipWndClass', '', [0, 240, 240, 320]) },
      { op: 'replace', path: '/sip', value: { on: true, rect: [0, 240, 240, 320], caps: false,
        keys: [{ text: 'CAP', rect: [0, 240, 40, 260] }, { text: 'a', rect: [40, 240, 80, 260] }] } }]],
    ["the panel's caps key", [{ op: 'replace', path: '/sip/caps', value: true }]],
  ];
  const answers = [{ what: 'the whole screen', answer: { id: 'a', version: 5, icons: { h1: pixels }, screen: whole } }];
  let base = 'a', version = 5;
  for (const [what, ops] of steps) {
    const id = `v${++version}`;
    answers.push({ what, answer: { id, version, base, icons: {}, patch: [{ op: 'replace', path: '/version', value: version }, ...ops] } });
    base = id;
  }
  return answers;
}

// ------------------------------------------------------------ fake device

// The fake holds a poll until the test changes the screen, and tells the
// page so as the device tells its own limit: longer than any test.
const WAIT_LIMIT_MS = 10 * 60 * 1000;

export class FakeDevice {
  constructor(screen) {
    this.screen = screen;
    this.held = [];                 // long polls waiting for a change
    this.screenRequests = [];       // URLs of GET /api/screen
    this.posts = [];                // {path, body} of POSTs
    this.windowRequests = [];       // the handles GET /api/window asked for
    this.postWaiters = [];
    this.failNext = 0;              // status for the next screen answer
    this.waiters = new Set();       // checked on every request the page makes
  }

  // Resolves once cond() holds, checked now and after each request the page
  // makes; fails after ms.
  waitFor(cond, ms, what) {
    if (cond()) return Promise.resolve();
    return new Promise((resolve, reject) => {
      const waiter = () => {
        if (!cond()) return;
        clearTimeout(timer);
        this.waiters.delete(waiter);
        resolve();
      };
      const timer = setTimeout(() => {
        this.waiters.delete(waiter);
        reject(new Error(`timed out waiting: ${what}`));
      }, ms);
      this.waiters.add(waiter);
    });
  }

  requestSeen() {
    for (const waiter of [...this.waiters]) waiter();
  }

  async attach(page) {
    await page.route(`${ORIGIN}/**`, (route) => this.handle(route).catch(() => { /* page gone */ }));
  }

  // The screen the page has now: the one given, or the last answer's.
  screenNow() {
    return this.screen.screen || this.screen;
  }

  setScreen(screen) {
    this.screen = screen;
    const held = this.held;
    this.held = [];
    for (const release of held) release();
  }

  // Answers every held poll with an error status.
  failHeld(status) {
    this.failNext = status;
    this.setScreen(this.screen);
  }

  // The first n POSTs, once they have come; what came so far after ms.
  nextPosts(n, ms = 5000) {
    if (this.posts.length >= n) return Promise.resolve(this.posts.slice(0, n));
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve(this.posts.slice()), ms);
      this.postWaiters.push({ n, resolve: (v) => { clearTimeout(timer); resolve(v); } });
    });
  }

  async handle(route) {
    const req = route.request();
    const url = new URL(req.url());
    if (req.method() === 'GET' && !url.pathname.startsWith('/api/')) {
      const name = url.pathname === '/' ? 'index.html' : url.pathname.slice(1);
      try {
        const body = readFileSync(path.join(WEB_DIR, path.basename(name)));
        return route.fulfill({ status: 200, contentType: TYPES[path.extname(name)] || 'application/octet-stream', body });
      } catch (_) {
        return route.fulfill({ status: 404, body: 'not found' });
      }
    }
    if (req.headers()['x-ce-token'] !== TOKEN) {
      return route.fulfill({ status: 403, contentType: 'application/json', body: '{"error":"bad token"}' });
    }
    if (url.pathname === '/api/window') {
      // One window of the screen, as the device describes it (its children
      // by handle); the fake names no styles.
      const hwnd = Number(url.searchParams.get('hwnd'));
      this.windowRequests.push(hwnd);
      this.requestSeen();
      const w = findWindow(this.screenNow(), (c) => c.hwnd === hwnd);
      if (!w) return route.fulfill({ status: 400, contentType: 'application/json', body: '{"error":"no such window"}' });
      const answer = { ...w, children: w.children.map((c) => c.hwnd), styleNames: [], exStyleNames: [] };
      return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer) });
    }
    if (url.pathname === '/api/screen') {
      this.screenRequests.push(url.search);
      const since = url.searchParams.get('since');
      if (since !== null && Number(since) === this.screen.version && !this.failNext) {
        // A held poll ends with the next change (the page is gone before
        // the device's own time limit would matter).
        const released = new Promise((resolve) => this.held.push(resolve));
        this.requestSeen();
        await released;
      } else {
        this.requestSeen();
      }
      if (this.failNext) {
        const status = this.failNext;
        this.failNext = 0;
        return route.fulfill({ status, contentType: 'application/json', body: '{"error":"fixture failure"}' });
      }
      return route.fulfill({ status: 200, contentType: 'application/json', headers: { 'X-CE-Wait-Limit': String(WAIT_LIMIT_MS) },
        body: JSON.stringify(this.screen) });
    }
    if (req.method() === 'POST' && (url.pathname === '/api/tap' || url.pathname === '/api/key')) {
      this.posts.push({ path: url.pathname, body: JSON.parse(req.postData() || 'null') });
      this.postWaiters = this.postWaiters.filter((w) => {
        if (this.posts.length < w.n) return true;
        w.resolve(this.posts.slice(0, w.n));
        return false;
      });
      this.requestSeen();
      return route.fulfill({ status: 200, contentType: 'application/json', body: '{}' });
    }
    return route.fulfill({ status: 404, contentType: 'application/json', body: '{"error":"no such call"}' });
  }
}
