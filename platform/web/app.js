// The screen page: draws the device's screen and sends taps and keys back
// to the device, both over one WebSocket (/api/ws) while it is open; else
// the screen comes from GET /api/screen (kept up to date by long polling)
// and the input goes as POST requests, and the socket is tried again later.
'use strict';

(function () {
  const TOKEN = new URLSearchParams(location.search).get('token') || '';
  const ZOOMS = [1, 1.5, 2];
  const ZOOM_KEY = 'ce.zoom';
  const POLL_ABORT_MS = 35000;          // the device answers within 25 s
  const SVG_NS = 'http://www.w3.org/2000/svg';

  // Window style bits the page looks at.
  const WS_BORDER = 0x00800000;
  const SS_NOPREFIX = 0x80;
  const BS_LEFTTEXT = 0x20;
  const BS_MULTILINE = 0x2000;
  const ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_PASSWORD = 0x20;

  const screenEl = document.getElementById('screen');
  const contentEl = document.getElementById('screen-content');
  const zoomEl = document.getElementById('zoom');
  const connEl = document.getElementById('conn');
  const connTextEl = document.getElementById('conn-text');
  const profileEl = document.getElementById('profile');
  const messageEl = document.getElementById('message');

  let zoom = loadZoom();
  let current = null;                   // the last screen JSON drawn
  let drawnVersion = null, drawnClock = null;   // what it showed when drawn (it is patched in place)
  let metrics = {};                     // the sizes controls are laid out with, from the device
  // The device sends what changed since the screen the page has (its id),
  // with icons named by a hash of their pixels, each sent once and kept here.
  let raw = null, rawId = null;         // the screen as the device sent it (icons by hash), and its id
  const iconCache = new Map();          // hash -> {width, height, rgba}
  const ICON_CACHE_MAX = 512;

  // ------------------------------------------------------------ API

  function headers(extra) {
    return Object.assign({ 'X-CE-Token': TOKEN }, extra || {});
  }

  async function errorText(resp) {
    try {
      const body = await resp.json();
      if (body && body.error) return `${resp.status}: ${body.error}`;
    } catch (_) { /* not JSON */ }
    return `HTTP ${resp.status}`;
  }

  // Input goes out one request at a time so the device sees it in order;
  // over the socket when it is open ({op: the route's name, ...body}).
  let inputChain = Promise.resolve();
  function postInput(path, body) {
    inputChain = inputChain.then(async () => {
      if (socketOpen) {
        socket.send(JSON.stringify(Object.assign({ op: path.replace('/api/', '') }, body)));
        return;
      }
      try {
        const resp = await fetch(path, {
          method: 'POST', headers: headers({ 'Content-Type': 'application/json' }),
          body: JSON.stringify(body),
        });
        if (!resp.ok) showMessage(`${path} failed: ${await errorText(resp)}`);
        else showMessage('');
      } catch (e) {
        showMessage(`${path} failed: ${e.message}`);
      }
    });
    return inputChain;
  }

  function setConn(state, text) {
    connEl.className = `conn conn-${state}`;
    connTextEl.textContent = text;
  }

  function showMessage(text) { messageEl.textContent = text; }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  // Applies a JSON Patch (add, remove, replace: what the device sends) to a
  // copy: every object and array on an operation's path is copied once, the
  // rest is shared with `doc`, which stays as it was. So a window object met
  // again after a patch shows what it showed before, and the drawing of it
  // can be kept (render).
  function applyPatch(doc, ops) {
    const root = { v: doc };
    const copied = new Set();
    for (const op of ops) {
      const parts = op.path === '' ? [] : op.path.split('/').slice(1).map((p) => p.replace(/~1/g, '/').replace(/~0/g, '~'));
      let parent = root, key = 'v';
      for (const p of parts) {
        let next = parent[key];
        if (next === null || typeof next !== 'object') throw new Error(`patch: no ${op.path}`);
        if (!copied.has(next)) {
          next = Array.isArray(next) ? next.slice() : Object.assign({}, next);
          parent[key] = next;
          copied.add(next);
        }
        parent = next;
        key = Array.isArray(parent) && p !== '-' ? Number(p) : p;
      }
      if (op.op === 'replace') parent[key] = op.value;
      else if (op.op === 'add' && Array.isArray(parent)) parent.splice(key === '-' ? parent.length : key, 0, op.value);
      else if (op.op === 'add') parent[key] = op.value;
      else if (op.op === 'remove' && Array.isArray(parent)) parent.splice(key, 1);
      else if (op.op === 'remove') delete parent[key];
      else throw new Error(`patch: ${op.op}`);
    }
    return root.v;
  }

  // The icon an icon hash names (icons are drawn from the cache, so the
  // screen is patched and drawn as it came, without a copy).
  const named = (icon) => (icon && typeof icon.hash === 'string' ? iconCache.get(icon.hash) || null : icon);

  // The screen an answer gives: a whole screen, or the kept one patched in
  // place; null when the answer patches a screen the page does not have.
  function takeAnswer(a) {
    if (!a || typeof a !== 'object' || !('id' in a)) return a;   // the whole screen, icons inline
    for (const [hash, icon] of Object.entries(a.icons || {})) {
      iconCache.delete(hash);
      iconCache.set(hash, icon);
      if (iconCache.size > ICON_CACHE_MAX) iconCache.delete(iconCache.keys().next().value);
    }
    let next;
    if (a.screen) next = a.screen;
    else if (Array.isArray(a.patch) && raw && a.base === rawId) {
      try {
        next = applyPatch(raw, a.patch);
      } catch (e) {
        raw = rawId = null;                              // a patch that does not fit: start again from a whole screen
        throw e;
      }
    } else return null;
    raw = next;
    rawId = a.id;
    return next;
  }

  // Whether an answer is a patch that changes nothing but the version.
  const isVersionOnly = (a) => !!a && Array.isArray(a.patch) && a.patch.every((op) => op.path === '/version');

  // Draws the screen an answer gives (poll or socket) and returns it; null
  // when the answer patches a screen the page does not have.
  function applyAnswer(answer) {
    const screen = takeAnswer(answer);
    if (!screen) return null;
    setConn('ok', 'connected');
    // The clock moves without a new version: redraw when it changed too.
    // An answer that only moves the version on needs no redraw.
    if (current && isVersionOnly(answer) && screen.clock === drawnClock) {
      drawnVersion = screen.version;
      screenEl.dataset.version = String(screen.version);
    } else if (!current || screen.version !== drawnVersion || screen.clock !== drawnClock) {
      render(screen);
    }
    return screen;
  }

  // ------------------------------------------------------------ the socket

  const SOCKET_RETRY_MAX_MS = 30000;
  let socket = null, socketOpen = false, socketRetryMs = 0;
  let polling = false, pollAbort = null;

  function openSocket() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    let ws;
    try {
      ws = new WebSocket(`${scheme}//${location.host}/api/ws?token=${encodeURIComponent(TOKEN)}`);
    } catch (_) {
      socketClosed();
      return;
    }
    socket = ws;
    ws.onopen = () => {
      socketOpen = true;
      socketRetryMs = 0;
      document.documentElement.dataset.transport = 'socket';
      if (pollAbort) pollAbort.abort();                    // the socket brings the screen from now on
    };
    ws.onmessage = (e) => {
      let msg;
      try { msg = JSON.parse(e.data); } catch (_) { return; }
      if (msg && typeof msg === 'object' && 'input' in msg) {
        showMessage(msg.error ? `/api/${msg.input || 'input'} failed: ${msg.error}` : '');
        return;
      }
      let ok = false;
      try { ok = applyAnswer(msg); } catch (_) { ok = false; }
      if (!ok) ws.close();                                 // a fresh socket starts from a whole screen
    };
    ws.onclose = () => { if (socket === ws) socketClosed(); };
  }

  // The socket closed or never opened: the long poll and POST input until
  // it opens again, tried after a growing wait.
  function socketClosed() {
    socket = null;
    socketOpen = false;
    document.documentElement.dataset.transport = 'poll';
    startPolling();
    socketRetryMs = Math.min(socketRetryMs ? socketRetryMs * 2 : 1000, SOCKET_RETRY_MAX_MS);
    setTimeout(openSocket, socketRetryMs);
  }

  function startPolling() {
    if (polling) return;
    polling = true;
    pollLoop().finally(() => { polling = false; });
  }

  // The long-poll loop: each answer either carries a new screen or, after
  // the device's wait, the same version again; either way ask once more.
  // It ends once the socket is open.
  async function pollLoop() {
    let since = null;
    let backoff = 0;
    while (!socketOpen) {
      try {
        pollAbort = new AbortController();
        let url = '/api/screen?delta=1';
        if (since !== null) url += `&since=${encodeURIComponent(since)}`;
        if (since !== null && rawId) url += `&base=${encodeURIComponent(rawId)}`;
        const signal = AbortSignal.any([AbortSignal.timeout(POLL_ABORT_MS), pollAbort.signal]);
        const resp = await fetch(url, { headers: headers(), signal, cache: 'no-store' });
        if (socketOpen) return;
        if (resp.status === 401 || resp.status === 403) {
          setConn('down', 'access denied');
          showMessage(TOKEN ? 'The device refused the token: open the link the device printed.'
                            : 'No token: open the link the device printed (…/?token=…).');
          await sleep(5000);
          continue;
        }
        if (!resp.ok) throw new Error(await errorText(resp));
        const answer = await resp.json();
        if (socketOpen) return;                              // the socket's answers are newer
        const screen = applyAnswer(answer);
        if (!screen) { since = null; continue; }            // ask for the whole screen
        backoff = 0;
        since = screen.version;
      } catch (e) {
        if (socketOpen) return;
        setConn('down', 'reconnecting…');
        since = null;
        backoff = Math.min(backoff ? backoff * 2 : 500, 5000);
        await sleep(backoff);
      }
    }
  }

  // ------------------------------------------------------------ zoom

  function loadZoom() {
    let z = NaN;
    try { z = parseFloat(localStorage.getItem(ZOOM_KEY)); } catch (_) { /* storage off */ }
    return ZOOMS.includes(z) ? z : 1.5;
  }

  function applyZoom() {
    zoomEl.value = String(zoom);
    contentEl.style.zoom = String(zoom);
    if (current) {
      screenEl.style.width = `${current.width * zoom}px`;
      screenEl.style.height = `${current.height * zoom}px`;
    }
    screenEl.dataset.zoom = String(zoom);
  }

  zoomEl.addEventListener('change', () => {
    const z = parseFloat(zoomEl.value);
    if (!ZOOMS.includes(z)) return;
    zoom = z;
    try { localStorage.setItem(ZOOM_KEY, String(z)); } catch (_) { /* storage off */ }
    applyZoom();
  });

  // ------------------------------------------------------------ input

  // Device coordinates of a mouse event: offset into the screen / zoom.
  function devicePoint(e) {
    const r = screenEl.getBoundingClientRect();
    return { x: Math.floor((e.clientX - r.left) / zoom), y: Math.floor((e.clientY - r.top) / zoom) };
  }

  screenEl.addEventListener('mousedown', (e) => {
    if (!current || (e.button !== 0 && e.button !== 2)) return;
    const p = devicePoint(e);
    if (p.x < 0 || p.y < 0 || p.x >= current.width || p.y >= current.height) return;
    const body = { x: p.x, y: p.y };
    if (e.button === 2) body.button = 'right';
    postInput('/api/tap', body);
  });
  screenEl.addEventListener('contextmenu', (e) => e.preventDefault());

  const KEY_NAMES = {
    Enter: 'Enter', Escape: 'Escape', Tab: 'Tab', Backspace: 'Backspace', Delete: 'Delete',
    ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
    Home: 'Home', End: 'End', ' ': 'Space', Spacebar: 'Space',
  };

  screenEl.addEventListener('keydown', (e) => {
    // Shortcuts with Ctrl/Alt/Meta belong to the browser (Ctrl+R, Alt+Left…);
    // AltGr, which reports Ctrl+Alt on some systems, still types characters.
    const altGr = e.getModifierState && e.getModifierState('AltGraph');
    if ((e.ctrlKey || e.altKey || e.metaKey) && !altGr) return;
    if (e.isComposing) return;
    let name = KEY_NAMES[e.key];
    if (!name && [...e.key].length === 1) name = e.key;
    if (!name) return;
    e.preventDefault();
    postInput('/api/key', { key: name });
  });

  // ------------------------------------------------------------ drawing helpers

  function el(tag, cls, parent) {
    const n = document.createElement(tag);
    if (cls) n.className = cls;
    if (parent) parent.appendChild(n);
    return n;
  }

  function place(n, l, t, w, h) {
    n.style.left = `${l}px`;
    n.style.top = `${t}px`;
    n.style.width = `${Math.max(0, w)}px`;
    n.style.height = `${Math.max(0, h)}px`;
  }

  // Marks an element as showing a window's text.
  function tagText(n, hwnd, text, role) {
    n.dataset.hwnd = String(hwnd);
    n.dataset.text = text == null ? '' : String(text);
    if (role) n.dataset.role = role;
    return n;
  }

  // Appends text with Windows prefix handling: "&&" shows "&", "&x"
  // underlines x; with noPrefix the text is shown as it is.  "\n" breaks the
  // line (the containers use pre/pre-wrap white-space).
  function appendText(parent, text, noPrefix) {
    const s = String(text == null ? '' : text).replace(/\r\n?/g, '\n');
    if (noPrefix) { parent.appendChild(document.createTextNode(s)); return; }
    let run = '';
    const chars = [...s];
    for (let i = 0; i < chars.length; i++) {
      const c = chars[i];
      if (c !== '&') { run += c; continue; }
      const next = chars[i + 1];
      if (next === undefined) break;            // a lone trailing "&" shows nothing
      i++;
      if (next === '&') { run += '&'; continue; }
      if (run) { parent.appendChild(document.createTextNode(run)); run = ''; }
      el('u', '', parent).textContent = next;
    }
    if (run) parent.appendChild(document.createTextNode(run));
  }

  function svg(w, h, parts) {
    const s = document.createElementNS(SVG_NS, 'svg');
    s.setAttribute('width', w);
    s.setAttribute('height', h);
    s.setAttribute('viewBox', `0 0 ${w} ${h}`);
    for (const [tag, attrs] of parts) {
      const p = document.createElementNS(SVG_NS, tag);
      for (const k of Object.keys(attrs)) p.setAttribute(k, attrs[k]);
      s.appendChild(p);
    }
    return s;
  }

  // A canvas holding an icon given as {width, height, rgba: base64 RGBA
  // top-down}; null when the data is missing or the wrong length.
  const iconPixels = new WeakMap();     // icon -> its decoded ImageData
  function iconCanvas(given, boxW, boxH) {
    const icon = named(given);
    if (!icon || !(icon.width > 0) || !(icon.height > 0) || typeof icon.rgba !== 'string') return null;
    let pixels = iconPixels.get(icon);
    if (!pixels) {
      let bytes;
      try {
        const bin = atob(icon.rgba);
        bytes = new Uint8ClampedArray(bin.length);
        for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      } catch (_) { return null; }
      if (bytes.length !== icon.width * icon.height * 4) return null;
      pixels = new ImageData(bytes, icon.width, icon.height);
      iconPixels.set(icon, pixels);
    }
    const c = document.createElement('canvas');
    c.width = icon.width;
    c.height = icon.height;
    c.className = 'icon-canvas';
    c.style.width = `${boxW || icon.width}px`;
    c.style.height = `${boxH || icon.height}px`;
    c.getContext('2d').putImageData(pixels, 0, 0);
    return c;
  }

  const rw = (r) => r[2] - r[0];
  const rh = (r) => r[3] - r[1];

  // ------------------------------------------------------------ window classes

  // Each drawer fills a window's client element; keys are upper-case class
  // names (window classes compare without case).
  const DRAWERS = {
    DESKTOPEXPLORERWINDOW: (w, client) => { client.classList.add('desktop'); },
    HHTASKBAR: drawTaskbar,
    MS_SIPBUTTON: drawSipButton,
    SIPWNDCLASS: drawSipPanel,
    STATIC: drawStatic,
    BUTTON: drawButton,
    EDIT: drawEdit,
    SYSLISTVIEW32: drawListView,
    SYSTREEVIEW32: drawTreeView,
    '#32768': drawMenu,
    STARTMENU: drawMenu,
  };

  function drawTaskbar(w, client, ctx) {
    client.classList.add('taskbar');
    const c = w.client;
    const h = rh(c);
    const scr = ctx.screen;
    // Tray icons, at their own rectangles (screen pixels).
    let trayLeft = Infinity;
    for (const entry of scr.tray || []) {
      const r = entry.rect;
      if (!r || r[0] < c[0] || r[1] < c[1] || r[2] > c[2] || r[3] > c[3]) continue;
      client.appendChild(trayElement(entry, r[0] - c[0], r[1] - c[1]));
      ctx.trayDrawn.add(entry);
      trayLeft = Math.min(trayLeft, r[0] - c[0]);
    }
    // The foreground dialog's Done button at the right edge (Pocket PC).
    const bar = scr.taskbar || {};
    let edge = rw(c);
    if (Array.isArray(bar.ok)) {
      const ok = el('div', 'tb-ok', client);
      ok.dataset.role = 'taskbar-ok';
      tagText(ok, w.hwnd, 'OK', 'taskbar-ok');
      place(ok, bar.ok[0] - c[0], bar.ok[1] - c[1], rw(bar.ok), rh(bar.ok));
      ok.textContent = 'OK';
      edge = bar.ok[0] - c[0] - 2;
    }
    // The clock left of it, in the width the device keeps for it right of
    // the tray icons (the text ends 3 pixels short of its right side);
    // moved left of tray icons it would cover.
    let used = Math.min(trayLeft, edge);
    if (scr.clock) {
      const clock = tagText(el('div', 'tb-clock', client), w.hwnd, scr.clock, 'clock');
      clock.textContent = scr.clock;
      const width = metrics.clockWidth;
      let right = edge;
      if (trayLeft < right && trayLeft + 16 > right - width) right = trayLeft;
      place(clock, right - width, 0, width - 3, h);
      clock.style.lineHeight = `${h}px`;
      clock.style.textAlign = 'right';
      used = Math.min(used, right - width);
    }
    const start = Array.isArray(bar.start) ? bar.start : null;
    if (scr.profile === 'ppc') {
      // A small start flag, then the foreground window's title up to the
      // tray icons and the clock.
      const flag = el('div', 'tb-flag', client);
      flag.dataset.role = 'start';
      tagText(flag, w.hwnd, 'スタート', 'start');
      if (bar.startOpen) flag.classList.add('open');
      if (start) place(flag, start[0] - c[0], start[1] - c[1], rw(start), rh(start));
      else place(flag, 3, Math.max(0, Math.floor((h - 16) / 2)), 16, 16);
      flag.appendChild(svg(16, 16, [
        ['rect', { x: 2, y: 1, width: 1.5, height: 14, fill: '#404040' }],
        ['path', { d: 'M3.5 2 Q7 0.5 9 2.5 T14.5 3 L14.5 9 Q11 10.5 9 8.5 T3.5 8.5 Z', fill: '#0050c8', stroke: '#002868', 'stroke-width': 0.8 }],
        ['path', { d: 'M3.5 5 Q7 3.5 9 5.5 T14.5 6', fill: 'none', stroke: '#ffd800', 'stroke-width': 1.4 }],
      ]));
      const left = 23;
      const fg = ctx.byHwnd.get(scr.foreground);
      const title = typeof bar.title === 'string' ? bar.title : fg && fg.title;
      if (title) {
        const t = tagText(el('div', 'tb-title', client), scr.foreground, title, 'taskbar-title');
        place(t, left, 0, used - 4 - left, h);
        t.style.lineHeight = `${h}px`;
        t.textContent = title;
      }
    } else {
      const button = tagText(el('div', 'tb-start', client), w.hwnd, 'スタート', 'start');
      if (bar.startOpen) button.classList.add('pushed');
      if (start) place(button, start[0] - c[0], start[1] - c[1], rw(start), rh(start));
      else place(button, 2, 2, 56, h - 4);
      button.textContent = 'スタート';
      // One button per application window (Handheld PC); the active one pushed in.
      for (const b of Array.isArray(bar.buttons) ? bar.buttons : []) {
        if (!Array.isArray(b.rect)) continue;
        const t = tagText(el('div', 'tb-task', client), w.hwnd, b.title, 'task-button');
        t.dataset.window = String(b.hwnd);
        if (b.active) t.classList.add('active');
        place(t, b.rect[0] - c[0], b.rect[1] - c[1], rw(b.rect), rh(b.rect));
        t.textContent = b.title || '';
      }
    }
  }

  function trayElement(entry, left, top) {
    const box = el('div', 'tray-icon');
    tagText(box, entry.hwnd, entry.tip || '', 'tray');
    box.dataset.trayIndex = String(entry.index);
    box.dataset.trayId = String(entry.id);
    box.title = entry.tip || '';
    place(box, left, top, rw(entry.rect), rh(entry.rect));
    const canvas = iconCanvas(entry.icon, rw(entry.rect), rh(entry.rect));
    if (canvas) box.appendChild(canvas);
    else box.classList.add('no-icon');
    return box;
  }

  function drawSipButton(w, client) {
    const b = el('div', 'sipbutton', client);
    b.dataset.role = 'sipbutton';
    b.appendChild(svg(16, 12, [
      ['rect', { x: 0.5, y: 1.5, width: 15, height: 10, rx: 1.5, fill: '#fff', stroke: '#000' }],
      ['path', { d: 'M3 4h1M5 4h1M7 4h1M9 4h1M11 4h1M13 4h0.5M3 6h1M5 6h1M7 6h1M9 6h1M11 6h1M13 6h0.5M5 9h6',
                 stroke: '#000', 'stroke-width': 1.2, fill: 'none' }],
    ]));
  }

  // The input panel: the keys where the device has laid them out (a tap on
  // one goes to the device like any tap); a plain panel when there are none.
  function drawSipPanel(w, client, ctx) {
    const panel = el('div', 'sip-panel', client);
    panel.dataset.role = 'sip';
    place(panel, 0, 0, rw(w.client), rh(w.client));
    const sip = ctx.screen.sip || {};
    const keys = Array.isArray(sip.keys) ? sip.keys : [];
    if (!keys.length) { panel.textContent = '入力パネル'; return; }
    panel.classList.add('keys');
    const c = w.client;
    for (const k of keys) {
      if (!Array.isArray(k.rect)) continue;
      const key = tagText(el('div', 'sip-key', panel), w.hwnd, k.text, 'sip-key');
      if (k.text === 'CAP' && sip.caps) key.classList.add('on');
      place(key, k.rect[0] - c[0], k.rect[1] - c[1], rw(k.rect), rh(k.rect));
      key.textContent = k.text;
    }
  }

  function drawStatic(w, client) {
    client.classList.add('transparent');
    const type = w.style & 0x1F;
    if (type === 3) {                                  // SS_ICON
      const icon = iconCanvas(w.state && w.state.icon);
      if (icon) { icon.style.position = 'absolute'; client.appendChild(icon); }
      return;
    }
    if (type >= 4 && type <= 9) {                     // filled rectangles and frames
      const colours = ['#000', '#808080', '#fff'];
      const box = el('div', 'txt', client);
      const colour = colours[(type - 4) % 3];
      if (type <= 6) box.style.background = colour;
      else box.style.boxShadow = `inset 0 0 0 1px ${colour}`;
      return;
    }
    if (type === 0xE) return;                          // SS_BITMAP: no bitmap data is sent
    const cls = type === 1 ? 'txt wrap center' : type === 2 ? 'txt wrap right'
              : (type === 0xB || type === 0xC) ? 'txt nowrap' : 'txt wrap';
    const t = tagText(el('div', cls, client), w.hwnd, w.title, 'static');
    appendText(t, w.title, (w.style & SS_NOPREFIX) !== 0);
  }

  function checkState(w) {
    const c = w.state && w.state.checked;
    if (c === 2) return 2;
    return c === true || c === 1 ? 1 : 0;
  }

  function drawButton(w, client, ctx) {
    const type = w.style & 0xF;
    const text = w.title || '';
    if (type === 7) {                                  // group box
      client.classList.add('transparent');
      const fs = el('fieldset', 'groupbox', client);
      if (text) {
        const lg = tagText(el('legend', '', fs), w.hwnd, text, 'button');
        appendText(lg, text, false);
      }
      return;
    }
    if (type === 0xB) return;                          // owner-drawn: nothing known to draw
    if ([2, 3, 4, 5, 6, 9].includes(type)) {
      client.classList.add('transparent');
      const radio = type === 4 || type === 9;
      const box = el('div', 'btn-check', client);
      if (w.style & BS_LEFTTEXT) box.classList.add('lefttext');
      const mark = el('span', radio ? 'mark radio' : 'mark', box);
      const st = checkState(w);
      if (st === 2) mark.classList.add('indeterminate');
      if (st && radio) {
        mark.appendChild(svg(9, 9, [['circle', { cx: 4.5, cy: 4.5, r: 2, fill: '#000' }]]));
      } else if (st) {
        mark.appendChild(svg(9, 9, [['path', { d: 'M1.5 4.5 L3.7 6.8 L7.8 2', fill: 'none', stroke: '#000', 'stroke-width': 1.6 }]]));
      }
      if (w.state && w.state.pushed) mark.style.background = '#c0c0c0';
      const t = tagText(el('span', 'btn-text', box), w.hwnd, text, 'button');
      appendText(t, text, false);
      if (ctx.screen.focus === w.hwnd) t.style.outline = '1px dotted #000';
      return;
    }
    const b = el('div', 'btn-push', client);
    if (type === 1) b.classList.add('default');
    if (w.state && w.state.pushed) b.classList.add('pushed');
    if (w.style & BS_MULTILINE) b.classList.add('multiline');
    if (ctx.screen.focus === w.hwnd) b.classList.add('focused');
    const t = tagText(el('span', 'btn-text', b), w.hwnd, text, 'button');
    appendText(t, text, false);
  }

  function drawEdit(w, client, ctx) {
    const box = el('div', 'edit', client);
    if (w.style & WS_BORDER) box.classList.add('border');
    if (!w.enabled) box.classList.add('disabled');
    const multi = (w.style & ES_MULTILINE) !== 0;
    const cls = ['txt', multi ? 'wrap' : 'nowrap'];
    if (w.style & ES_CENTER) cls.push('center');
    else if (w.style & ES_RIGHT) cls.push('right');
    const t = tagText(el('div', cls.join(' '), box), w.hwnd, w.title, 'edit');
    const text = String(w.title || '');
    t.appendChild(document.createTextNode((w.style & ES_PASSWORD) ? '*'.repeat([...text].length) : text));
    if (ctx.screen.focus === w.hwnd) el('span', 'caret', t);
  }

  const alignClass = (fmt) => ((fmt & 3) === 1 ? 'align-right' : (fmt & 3) === 2 ? 'align-center' : '');

  function drawListView(w, client) {
    const s = w.state;
    if (!s || !Array.isArray(s.items)) return;
    const rowH = s.itemHeight || metrics.rowHeight;
    const top = Math.max(0, s.top | 0);
    const items = s.items.slice(top);
    const columns = Array.isArray(s.columns) ? s.columns : [];
    drawVScroll(client, s.vscroll, s.mode === 'report' ? (s.headerHeight || 0) : 0);
    if (s.mode === 'report') {
      const headH = s.headerHeight ?? metrics.headerHeight;
      const head = el('div', 'lv-header', client);
      head.style.height = `${headH}px`;
      for (const col of columns) {
        const h = el('div', `lv-col ${alignClass(col.fmt)}`, head);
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
          const cell = el('div', `lv-cell ${alignClass(col.fmt)}`, row);
          cell.style.width = `${col.width}px`;
          tagText(cell, w.hwnd, text, 'lv-item').textContent = text;
          cell.dataset.item = String(top + i);
        });
      });
    } else {
      // List mode: one column of item names, wrapping into further columns.
      const colW = s.columnWidth || metrics.listColumnMinWidth;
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
  }

  // The vertical scroll bar a list or tree view reports when its items do not
  // fit: arrows and thumb where the control hit-tests them (taps go to the
  // device, which scrolls the control).
  function drawVScroll(client, v, top) {
    if (!v || !Array.isArray(v.thumb)) return 0;
    const wpx = v.width || metrics.scrollBarWidth;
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

  function drawTreeView(w, client) {
    const s = w.state;
    if (!s || !Array.isArray(s.items)) return;
    const rowH = s.itemHeight || metrics.rowHeight;
    const indent = s.indent || metrics.treeIndent;
    const barW = drawVScroll(client, s.vscroll, 0);
    const buttons = s.buttons !== false;
    s.items.forEach((item, i) => {
      const depth = item.depth | 0;
      const row = el('div', 'tv-row', client);
      if (item.selected) row.classList.add('selected');
      row.style.top = `${i * rowH}px`;
      row.style.height = `${rowH}px`;
      row.style.right = `${barW}px`;
      row.style.paddingLeft = `${(depth + 1) * indent}px`;
      // The connecting lines: through the levels whose item has a later
      // sibling, then the item's own elbow (none at the root without
      // lines at root).
      if (s.lines) {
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
        if (parts.length) {
          const g = svg((depth + 1) * indent, rowH, [['path', { d: parts.join(' '), stroke: '#808080', 'stroke-width': 1,
            'stroke-dasharray': '1 1', fill: 'none' }]]);
          g.classList.add('tv-lines');
          row.appendChild(g);
        }
      }
      if (buttons && item.hasChildren) {
        // The +/- box in the middle of the item's column, its sign inside the frame.
        const size = metrics.treeBoxSize;
        const box = el('span', 'tv-box', row);
        box.style.left = `${depth * indent + Math.floor((indent - size) / 2) + 1}px`;
        box.style.top = `${Math.floor((rowH - size) / 2) + 1}px`;
        box.style.width = box.style.height = `${size}px`;
        const inner = size - 2, mid = inner / 2, minus = `M1 ${mid} H${inner - 1}`;
        box.appendChild(svg(inner, inner, [['path', { d: item.expanded ? minus : `${minus} M${mid} 1 V${inner - 1}`,
          stroke: '#000', 'stroke-width': 1, fill: 'none' }]]));
      }
      const t = tagText(el('span', 'tv-text', row), w.hwnd, item.text, 'tv-item');
      t.textContent = item.text || '';
    });
  }

  function drawMenu(w, client, ctx) {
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
      place(row, r[0] - c[0], r[1] - c[1], rw(r), rh(r));
      if (item.grayed) row.classList.add('grayed');
      if (item.highlighted) row.classList.add('highlighted');
      const [label, acc] = String(item.text || '').split('\t');
      const t = tagText(el('span', 'menu-text', row), w.hwnd, item.text, 'menu-item');
      appendText(t, label, false);
      if (acc) el('span', 'menu-acc', row).textContent = acc;
    }
  }

  // ------------------------------------------------------------ windows

  // What each window's drawing was made from, by handle: the window object
  // (patches copy what they change, so an unchanged object means unchanged
  // data), what else on the screen its drawer read, and its elements. A
  // window whose own fields and those readings are the same keeps its
  // element; only its child windows are looked at again.
  let drawn = new Map();                // hwnd -> {w, deps, el, client, own, tray}

  // What a window's drawing reads besides its own fields: where its parent's
  // client area starts, whether it has the focus, and for the taskbar and
  // the input panel the screen-wide parts they show.
  function readings(w, ox, oy, ctx) {
    const s = ctx.screen;
    const deps = [ox, oy, s.focus === w.hwnd];
    const cls = String(w.class || '').toUpperCase();
    if (cls === 'HHTASKBAR') {
      const fg = ctx.byHwnd.get(s.foreground);
      deps.push(s.tray, s.taskbar, s.clock, s.foreground, fg && fg.title);
    } else if (cls === 'SIPWNDCLASS') {
      deps.push(s.sip);
    }
    return deps;
  }

  const sameList = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

  // Whether two window objects have the same own fields (children aside).
  function sameOwn(a, b) {
    if (a === b) return true;
    for (const k of Object.keys(a)) if (k !== 'children' && a[k] !== b[k]) return false;
    for (const k of Object.keys(b)) if (!(k in a)) return false;
    return true;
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

  // The element showing a window and its children (kept from the last
  // drawing where nothing it shows changed), or null when it is not shown.
  function drawWindow(w, ox, oy, ctx) {
    if (!w || !w.visible || !Array.isArray(w.rect)) return null;
    const deps = readings(w, ox, oy, ctx);
    const before = ctx.before.get(w.hwnd);
    let entry;
    if (before && !ctx.after.has(w.hwnd) && sameOwn(before.w, w) && sameList(before.deps, deps)) {
      entry = Object.assign({}, before, { w, deps });
      for (const t of entry.tray) ctx.trayDrawn.add(t);
    } else {
      entry = drawOwn(w, ox, oy, ctx, deps);
    }
    ctx.after.set(w.hwnd, entry);
    const c = Array.isArray(w.client) ? w.client : w.rect;
    const kids = Array.isArray(w.children) ? w.children : [];
    const shown = [];
    for (let i = kids.length - 1; i >= 0; i--) {
      const k = drawWindow(kids[i], c[0], c[1], ctx);
      if (k) shown.push(k);
    }
    syncChildren(entry.client, shown, entry.own);
    return entry.el;
  }

  // A window's own element: frame, caption and client with what its class
  // draws there; its child windows go after that.
  function drawOwn(w, ox, oy, ctx, deps) {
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
    place(client, c[0] - r[0], c[1] - r[1], rw(c), rh(c));
    const tray = new Set();
    const drawer = DRAWERS[String(w.class || '').toUpperCase()];
    if (drawer) {
      try {
        drawer(w, client, Object.assign({}, ctx, { winEl: win, trayDrawn: tray }));
      } catch (e) {
        console.error('drawing', w.class, w.hwnd, e);
      }
    }
    for (const t of tray) ctx.trayDrawn.add(t);
    // Other classes get a plain white client; a window's title is shown
    // only by its caption bar (and the ppc taskbar), never inside it.
    return { w, deps, el: win, client, own: client.childNodes.length, tray: [...tray] };
  }

  function drawCaption(w, win) {
    const r = w.rect, cr = w.caption.rect;
    const cap = el('div', 'caption', win);
    place(cap, cr[0] - r[0], cr[1] - r[1], rw(cr), rh(cr));
    const title = tagText(el('span', 'title', cap), w.hwnd, w.title, 'caption');
    title.textContent = w.title || '';
    const button = (rect, text, role) => {
      if (!Array.isArray(rect)) return;
      const b = el('div', 'cap-btn', cap);
      b.dataset.role = role;
      place(b, rect[0] - cr[0], rect[1] - cr[1], rw(rect), rh(rect));
      b.textContent = text;
    };
    button(w.caption.ok, 'OK', 'caption-ok');
    button(w.caption.close, '×', 'caption-close');
  }

  function indexWindows(list, map) {
    for (const w of list || []) {
      if (!w) continue;
      map.set(w.hwnd, w);
      indexWindows(w.children, map);
    }
    return map;
  }

  // Draws a screen: windows whose data and readings did not change keep
  // their elements, the rest are drawn anew, and whatever is no longer
  // shown is taken out, so nothing stale stays on the screen.
  function render(screen) {
    // Sizes and profile change how everything is drawn: then nothing is kept.
    const keep = current && current.metrics === screen.metrics && current.profile === screen.profile;
    current = screen;
    drawnVersion = screen.version;
    drawnClock = screen.clock;
    metrics = screen.metrics || {};
    profileEl.textContent = screen.profile || '?';
    document.title = `CE device (${screen.profile || '?'})`;
    const ctx = { screen, byHwnd: indexWindows(screen.windows, new Map()), trayDrawn: new Set(),
                  before: keep ? drawn : new Map(), after: new Map() };
    const nodes = [];
    const wins = Array.isArray(screen.windows) ? screen.windows : [];
    for (let i = wins.length - 1; i >= 0; i--) {
      const n = drawWindow(wins[i], 0, 0, ctx);
      if (n) nodes.push(n);
    }
    drawn = ctx.after;

    // Tray entries that no taskbar showed, and the soft keyboard, go on top.
    for (const entry of screen.tray || []) {
      if (ctx.trayDrawn.has(entry) || !Array.isArray(entry.rect)) continue;
      nodes.push(trayElement(entry, entry.rect[0], entry.rect[1]));
    }
    const sipWindow = [...ctx.byHwnd.values()].some((w) => w.visible && String(w.class).toUpperCase() === 'SIPWNDCLASS');
    if (!sipWindow && screen.sip && screen.sip.on && Array.isArray(screen.sip.rect)) {
      const r = screen.sip.rect;
      const panel = el('div', 'sip-panel');
      panel.dataset.role = 'sip';
      place(panel, r[0], r[1], rw(r), rh(r));
      panel.textContent = '入力パネル';
      nodes.push(panel);
    }
    syncChildren(contentEl, nodes, 0);
    contentEl.style.width = `${screen.width}px`;
    contentEl.style.height = `${screen.height}px`;
    screenEl.dataset.version = String(screen.version);
    screenEl.dataset.profile = screen.profile || '';
    applyZoom();
  }

  // ------------------------------------------------------------ start

  applyZoom();
  if (!TOKEN) {
    setConn('down', 'no token');
    showMessage('No token: open the link the device printed (…/?token=…).');
  } else {
    // The poll draws the first screen at once; the socket takes over when it opens.
    startPolling();
    openSocket();
  }
})();
