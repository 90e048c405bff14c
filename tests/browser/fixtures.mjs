// Fixture screens and a fake device for the page tests: the page's own
// files are served through request interception (no device, no network),
// and /api/* is answered by a fake that records what the page sends and
// holds long polls until the test changes the screen.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { WEB_DIR } from './helpers.mjs';

export const ORIGIN = 'http://127.0.0.1:9';   // never contacted: every request is intercepted
export const TOKEN = 'fixture-token';
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

// ------------------------------------------------------------ fixtures

export const WS_POPUP = 0x80000000, WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_CHILD = 0x40000000;

export function win(hwnd, cls, title, rect, o = {}) {
  return {
    hwnd, pid: 3, process: 'Fixture.exe', class: cls, title, id: o.id ?? 0,
    rect, client: o.client ?? rect, visible: o.visible ?? true, enabled: o.enabled ?? true,
    parent: o.parent ?? 0, owner: 0, style: o.style ?? 0, exstyle: 0,
    caption: o.caption ?? null, state: o.state ?? null, children: o.children ?? [],
  };
}
export const child = (hwnd, cls, title, rect, style = 0, o = {}) =>
  win(hwnd, cls, title, rect, { ...o, style: (WS_CHILD | style) >>> 0, parent: 0x100 });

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
    // The sizes the device lays controls out with, as it sends them.
    metrics: {
      captionHeight: 20, rowHeight: 16, headerHeight: 16, treeIndent: 12, scrollBarWidth: 13,
      listColumnMinWidth: 60, menuItemHeight: 18, dialogBaseUnits: [6, 12], charWidths: { half: 6, full: 12 },
      clockWidth: 36, treeBoxSize: 9,
    },
    sip: { on: false, rect: [0, 240, 240, 320] },
    tray: [{ index: 0, hwnd: H.main, pid: 3, id: 7, tip: 'フィクスチャ', rect: [196, 5, 212, 21], icon: fixtureIcon() }],
    windows: [
      win(H.popup, 'Dialog', 'ポップアップ', [20, 60, 220, 140], {
        style: (WS_POPUP | WS_CAPTION) >>> 0, client: [21, 79, 219, 139],
        caption: { rect: [21, 61, 219, 79], ok: [190, 62, 216, 78], close: null },
      }),
      win(H.taskbar, 'HHTaskBar', '', [0, 0, 240, 26]),
      win(H.main, 'Dialog', 'メイン', [0, 26, 240, 320], {
        style: WS_POPUP >>> 0,
        children: [
          child(H.amp, 'STATIC', 'A&&B &File', [4, 30, 120, 46]),
          child(H.noprefix, 'STATIC', '&Raw', [124, 30, 236, 46], 0x80),
          child(H.center, 'STATIC', '中央', [4, 150, 120, 166], 1),
          child(H.right, 'STATIC', '右', [124, 150, 236, 166], 2),
          child(H.lines, 'STATIC', 'line1\nline2', [4, 170, 120, 200], 0),
          child(H.okbtn, 'BUTTON', '&OK', [4, 204, 64, 224], 1),
          child(H.pushed, 'BUTTON', '押下', [70, 204, 130, 224], 0, { state: { pushed: true } }),
          child(H.check, 'BUTTON', 'Check', [136, 204, 236, 220], 3, { state: { checked: 1 } }),
          child(H.radio, 'BUTTON', 'Radio', [136, 222, 236, 238], 9, { state: { checked: 0 } }),
          child(H.tri, 'BUTTON', 'Tri', [136, 240, 236, 256], 6, { state: { checked: 2 } }),
          child(H.group, 'BUTTON', 'Group', [4, 228, 130, 250], 7),
          child(H.off, 'BUTTON', 'Off', [124, 280, 236, 296], 0, { enabled: false }),
          child(H.pwd, 'EDIT', 'secret', [4, 300, 120, 318], WS_BORDER | 0x20),
          child(H.hidden, 'STATIC', 'Hidden', [124, 300, 236, 318], 0, { visible: false }),
          // Under the popup: covered where the popup lies on top of it.
          child(H.under, 'STATIC', 'Underneath', [30, 100, 200, 116]),
          // A panel whose child sticks out past the panel's right edge.
          child(H.panel, 'Panel', '', [10, 256, 110, 296], 0, {
            children: [win(H.clipped, 'STATIC', 'Clipped text here', [60, 266, 200, 286], { parent: H.panel })],
          }),
        ],
      }),
      win(H.desktop, 'DesktopExplorerWindow', '', [0, 0, 240, 320]),
    ],
  };
}

// ------------------------------------------------------------ fake device

export class FakeDevice {
  constructor(screen) {
    this.screen = screen;
    this.held = [];                 // long polls waiting for a change
    this.screenRequests = [];       // URLs of GET /api/screen
    this.posts = [];                // {path, body} of POSTs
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
      return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(this.screen) });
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
