// transport.js: the page's line to the device. One WebSocket (/api/ws)
// while it is open brings the screen's answers and takes the input; else
// the screen comes from GET /api/screen, kept up to date by long polling,
// the input goes as POST requests, and the socket is tried again after a
// growing wait.

const SOCKET_RETRY_MAX_MS = 30000;
// A long poll held past the longest the device holds it by this much
// counts as lost: the screen's past the limit the device gives with every
// screen answer (X-CE-Wait-Limit; before the first answer, only this), the
// message spy's past the wait it asks for.
export const POLL_LOST_MARGIN_MS = 10000;
const DENIED_RETRY_MS = 5000;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// `signal` (if any), and a timeout after `timeoutMs` (if given).
function withTimeout(signal, timeoutMs) {
  if (timeoutMs === undefined) return signal;
  const timeout = AbortSignal.timeout(timeoutMs);
  return signal ? AbortSignal.any([signal, timeout]) : timeout;
}

async function errorText(resp) {
  try {
    const body = await resp.json();
    if (body && body.error) return `${resp.status}: ${body.error}`;
  } catch (_) { /* not JSON */ }
  return `HTTP ${resp.status}`;
}

// Connects to the device with `token`. onAnswer(answer) takes each screen
// answer (poll or socket) and returns the screen drawn, or null when the
// answer patches a screen the page does not have; baseId() is the id of the
// screen the page has; status(state, text) shows the connection ('ok';
// 'lost', no answer; 'down', refused), message(text) a failure ('' clears it).
export class Transport {
  constructor({ token, onAnswer, onPixels, baseId, status, message }) {
    this.token = token;
    this.onAnswer = onAnswer;
    this.onPixels = onPixels;
    this.baseId = baseId;
    this.status = status;
    this.message = message;
    this.socket = null;
    this.socketOpen = false;
    this.socketRetryMs = 0;
    this.polling = false;
    this.pollAbort = null;
    this.waitLimitMs = 0;       // the device's, from its last screen answer
    this.inputChain = Promise.resolve();
  }

  headers(extra) {
    return Object.assign({ 'X-CE-Token': this.token }, extra || {});
  }

  // The poll draws the first screen at once; the socket takes over when it opens.
  start() {
    this.startPolling();
    this.openSocket();
  }

  // Input goes out one request at a time so the device sees it in order;
  // over the socket when it is open ({op: the route's name, ...body}).
  post(path, body) {
    this.inputChain = this.inputChain.then(async () => {
      if (this.socketOpen) {
        this.socket.send(JSON.stringify(Object.assign({ op: path.replace('/api/', '') }, body)));
        return;
      }
      try {
        await this.call(path, { body });
        this.message('');
      } catch (e) {
        this.message(`${path} failed: ${e.message}`);
      }
    });
    return this.inputChain;
  }

  // A request of the interface with the token, a POST of `body` as JSON
  // (or of `bytes` as they are) when one is given (signal and keepalive as fetch takes them; given up
  // with a TimeoutError after timeoutMs): the device's answer, or an error
  // thrown with its reason.
  async call(path, { body, bytes, signal, keepalive, timeoutMs } = {}) {
    const init = { headers: this.headers(), cache: 'no-store', signal: withTimeout(signal, timeoutMs), keepalive };
    if (body !== undefined) {
      Object.assign(init, { method: 'POST', body: JSON.stringify(body), headers: this.headers({ 'Content-Type': 'application/json' }) });
    }
    // A file's bytes (a Blob), for the one route that takes them.
    if (bytes !== undefined) {
      Object.assign(init, { method: 'POST', body: bytes, headers: this.headers({ 'Content-Type': 'application/octet-stream' }) });
    }
    const resp = await fetch(path, init);
    if (!resp.ok) throw new Error(await errorText(resp));
    return resp;
  }

  // A GET of the interface: its JSON answer.
  async get(path) {
    return (await this.call(path)).json();
  }

  openSocket() {
    const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
    let ws;
    try {
      ws = new WebSocket(`${scheme}//${location.host}/api/ws?token=${encodeURIComponent(this.token)}`);
    } catch (_) {
      this.socketClosed();
      return;
    }
    this.socket = ws;
    ws.binaryType = 'arraybuffer';                         // painted pixels come as binary messages
    ws.onopen = () => {
      this.socketOpen = true;
      this.socketRetryMs = 0;
      document.documentElement.dataset.transport = 'socket';
      if (this.pollAbort) this.pollAbort.abort();          // the socket brings the screen from now on
    };
    ws.onmessage = (e) => this.socketMessage(ws, e.data);
    ws.onclose = () => { if (this.socket === ws) this.socketClosed(); };
  }

  socketMessage(ws, data) {
    if (data instanceof ArrayBuffer) {
      if (this.onPixels) this.onPixels(data);
      return;
    }
    let msg;
    try { msg = JSON.parse(data); } catch (_) { return; }
    if (msg && typeof msg === 'object' && 'input' in msg) {
      this.message(msg.error ? `/api/${msg.input || 'input'} failed: ${msg.error}` : '');
      return;
    }
    let ok = false;
    try { ok = this.onAnswer(msg); } catch (_) { ok = false; }
    if (!ok) ws.close();                                   // a fresh socket starts from a whole screen
  }

  // The socket closed or never opened: the long poll and POST input until
  // it opens again, tried after a growing wait.
  socketClosed() {
    this.socket = null;
    this.socketOpen = false;
    document.documentElement.dataset.transport = 'poll';
    this.startPolling();
    this.socketRetryMs = Math.min(this.socketRetryMs ? this.socketRetryMs * 2 : 1000, SOCKET_RETRY_MAX_MS);
    setTimeout(() => this.openSocket(), this.socketRetryMs);
  }

  startPolling() {
    if (this.polling) return;
    this.polling = true;
    this.pollLoop().finally(() => { this.polling = false; });
  }

  // The long-poll loop: each answer either carries a new screen or, after
  // the device's wait, the same version again; either way ask once more.
  // It ends once the socket is open.
  async pollLoop() {
    let since = null;
    let backoff = 0;
    while (!this.socketOpen) {
      try {
        const screen = await this.pollOnce(since);
        if (this.socketOpen) return;                       // the socket's answers are newer
        if (screen === undefined) continue;                // refused: asked again after a while
        since = screen ? screen.version : null;            // none: ask for the whole screen
        backoff = 0;
      } catch (e) {
        if (this.socketOpen) return;
        this.status('lost', 'reconnecting…');
        since = null;
        backoff = Math.min(backoff ? backoff * 2 : 500, 5000);
        await sleep(backoff);
      }
    }
  }

  // One poll: the screen drawn from its answer, null when the answer did not
  // fit the page's screen, undefined when the device refused the token.
  async pollOnce(since) {
    this.pollAbort = new AbortController();
    let url = '/api/screen?delta=1';
    if (since !== null) url += `&since=${encodeURIComponent(since)}`;
    const base = this.baseId();
    if (since !== null && base) url += `&base=${encodeURIComponent(base)}`;
    const signal = withTimeout(this.pollAbort.signal, this.waitLimitMs + POLL_LOST_MARGIN_MS);
    const resp = await fetch(url, { headers: this.headers(), signal, cache: 'no-store' });
    if (this.socketOpen) return null;
    if (resp.status === 401 || resp.status === 403) {
      this.status('down', 'access denied');
      this.message('The device refused the token: open the link the device printed.');
      await sleep(DENIED_RETRY_MS);
      return undefined;
    }
    if (!resp.ok) throw new Error(await errorText(resp));
    const limit = Number(resp.headers.get('X-CE-Wait-Limit'));
    if (limit > 0) this.waitLimitMs = limit;
    const answer = await resp.json();
    if (this.socketOpen) return null;
    return this.onAnswer(answer);
  }
}
