// Shared pieces of the browser tests: Chromium, a booted device, requests to
// it, and small readers and waits for what the tests look at.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import http from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const WEB_DIR = path.resolve(HERE, '../../platform/web');
export const CHROMIUM = '/usr/bin/chromium';

// Chromium, headless. Its windows' omnibox popup is a page of the browser's
// own, loaded in a renderer of its own for every window (every context):
// seconds of CPU each, which no test uses, so it is turned off. The wrapper
// joins that to Playwright's own list of features turned off.
export async function launchBrowser() {
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing (apt-get install -y chromium)`);
  return chromium.launch({
    executablePath: path.join(HERE, 'chromium.sh'),
    timeout: 30000,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup'],
  });
}

// Width and height from a PNG's IHDR chunk.
export function pngSize(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47 || buf.toString('ascii', 12, 16) !== 'IHDR') throw new Error('not a PNG');
  return { width: buf.readUInt32BE(16), height: buf.readUInt32BE(20) };
}


// Starts `cedevice --state <temp> --port 0 --profile <profile> [extraArgs]` and waits for
// its "Screen: http://127.0.0.1:PORT/?token=TOKEN" line.  The returned
// object's stop() closes the connections that requests() kept open (the
// device waits for open connections before it ends), ends it (SIGTERM,
// SIGKILL after 5 s) and removes the folder.
export async function startDevice(buildDir, profile = 'ppc', readyTimeoutMs = 30000, extraArgs = []) {
  const exe = path.join(buildDir, 'bin', 'cedevice');
  if (!existsSync(exe)) throw new Error(`${exe} is missing: build the cedevice target first`);
  const state = mkdtempSync(path.join(tmpdir(), 'ce-browser-'));
  const child = spawn(exe, ['--state', state, '--port', '0', '--profile', profile, ...extraArgs], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  let exited = null;
  const exitPromise = new Promise((resolve) => child.once('exit', (code, signal) => {
    exited = { code, signal };
    resolve(exited);
  }));
  child.stderr.on('data', (d) => { output += d.toString(); });

  const device = {
    child, state, profile, output: () => output,
    agent: new http.Agent({ keepAlive: true }),
    async stop() {
      this.agent.destroy();
      if (exited === null) {
        child.kill('SIGTERM');
        // The timer goes when the device has ended: a pending one would keep
        // node running for the rest of its 5 s after the tests.
        let timer;
        const late = new Promise((r) => { timer = setTimeout(() => r(null), 5000); });
        const done = await Promise.race([exitPromise, late]);
        clearTimeout(timer);
        if (done === null) {
          child.kill('SIGKILL');
          await exitPromise;
        }
      }
      rmSync(state, { recursive: true, force: true });
    },
  };
  // A safety net if the test process ends without running its cleanup.
  process.once('exit', () => { if (exited === null) child.kill('SIGKILL'); });

  try {
    const url = await new Promise((resolve, reject) => {
      let buf = '';
      const timer = setTimeout(() => reject(new Error(`device not ready after ${readyTimeoutMs} ms:\n${output}`)), readyTimeoutMs);
      child.stdout.on('data', (d) => {
        const s = d.toString();
        output += s;
        buf += s;
        const m = /Screen: (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([^\s]+))/.exec(buf);
        if (m) { clearTimeout(timer); resolve(m); }
      });
      exitPromise.then((e) => { clearTimeout(timer); reject(new Error(`device exited (${JSON.stringify(e)}) before it was ready:\n${output}`)); });
    });
    device.url = url[1];
    device.port = Number(url[2]);
    device.token = url[3];
    device.base = `http://127.0.0.1:${device.port}`;
    device.info = JSON.parse(readFileSync(path.join(state, 'device.json'), 'utf8'));
    return device;
  } catch (e) {
    await device.stop();
    throw e;
  }
}

// One HTTP request to a device, on the device's own kept-alive connections;
// target is a route or a whole URL. Answers {status, headers (a Headers),
// body (the bytes as they came), text(), json()}.
export function request(device, method, target, { headers = {}, body } = {}) {
  const url = new URL(target, device.base);
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers, agent: device.agent, signal: AbortSignal.timeout(30000) }, (resp) => {
      const chunks = [];
      resp.on('data', (c) => chunks.push(c));
      resp.on('error', reject);
      resp.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        const h = new Headers();
        for (let i = 0; i < resp.rawHeaders.length; i += 2) h.append(resp.rawHeaders[i], resp.rawHeaders[i + 1]);
        const raw = Buffer.concat(chunks);
        resolve({ status: resp.statusCode, headers: h, body: raw, text: async () => text, json: async () => JSON.parse(text) });
      });
    });
    req.on('error', reject);
    req.end(body);
  });
}

// JSON API calls to a device, with its token.
export async function api(device, method, route, body) {
  const headers = { 'X-CE-Token': device.token, ...(body ? { 'Content-Type': 'application/json' } : {}) };
  const resp = await request(device, method, route, { headers, body: body ? JSON.stringify(body) : undefined });
  const text = await resp.text();
  let json = null;
  try { json = JSON.parse(text); } catch (_) { /* not JSON */ }
  if (resp.status < 200 || resp.status > 299) throw new Error(`${method} ${route}: HTTP ${resp.status} ${text}`);
  return json;
}

// Every window in a screen's tree, with its parent chain, topmost first.
export function* walkWindows(list, ancestors = []) {
  for (const w of list || []) {
    yield { w, ancestors };
    yield* walkWindows(w.children, [...ancestors, w]);
  }
}

// The first window of a screen's tree for which pred holds, or null.
export function findWindow(screen, pred) {
  for (const { w } of walkWindows(screen.windows)) if (pred(w)) return w;
  return null;
}

// Follows a device's screen by long polling until pred(screen) holds; the
// screen for which it held.
export async function waitScreen(device, pred, what, ms = 20000) {
  const end = Date.now() + ms;
  let screen = await api(device, 'GET', '/api/screen');
  while (!pred(screen)) {
    if (Date.now() > end) throw new Error(`${device.profile}: timed out waiting for ${what}`);
    screen = await api(device, 'GET', `/api/screen?since=${screen.version}`);
  }
  return screen;
}

// The colours (0xRRGGBB) of a PNG's pixels at these points, read in the page.
export function coloursIn(page, png, points) {
  return page.evaluate(async ({ b64, points }) => {
    const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
    const bmp = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    return points.map(([x, y]) => {
      const d = g.getImageData(x, y, 1, 1).data;
      return (d[0] << 16) | (d[1] << 8) | d[2];
    });
  }, { b64: Buffer.from(png).toString('base64'), points });
}

// A picture of the page's screen (the box of #screen), also written to
// `file` when one is given. A clip of the page costs about half of an
// element screenshot, which scrolls the element into view and waits for it
// to stand still first; the screen is in view and does not move.
export async function shootScreen(page, file) {
  const box = await page.locator('#screen').boundingBox();
  return page.screenshot({ clip: box, caret: 'initial', ...(file ? { path: file } : {}) });
}

// Waits until the page has drawn at least the given screen version.
export function pageAt(page, screen) {
  return page.waitForFunction((v) => Number(document.getElementById('screen').dataset.version) >= v,
    screen.version, { timeout: 15000 });
}

// Collects the page's script errors until the returned stop() (which
// answers them).
export function watchErrors(page) {
  const errors = [];
  const onError = (e) => errors.push(String(e));
  page.on('pageerror', onError);
  return { errors, stop: () => { page.off('pageerror', onError); return errors; } };
}
