// Shared pieces of the browser tests: Chromium, a booted device, and small
// readers for what the tests look at.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const WEB_DIR = path.resolve(HERE, '../../platform/web');
export const CHROMIUM = '/usr/bin/chromium';

export async function launchBrowser() {
  if (!existsSync(CHROMIUM)) throw new Error(`${CHROMIUM} is missing (apt-get install -y chromium)`);
  return chromium.launch({
    executablePath: CHROMIUM,
    timeout: 30000,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// Width and height from a PNG's IHDR chunk.
export function pngSize(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47 || buf.toString('ascii', 12, 16) !== 'IHDR') throw new Error('not a PNG');
  return { width: buf.readUInt32BE(16), height: buf.readUInt32BE(20) };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts `cedevice --state <temp> --port 0 --profile <profile>` and waits for
// its "Screen: http://127.0.0.1:PORT/?token=TOKEN" line.  The returned
// object's stop() ends it (SIGTERM, SIGKILL after 5 s) and removes the folder.
export async function startDevice(buildDir, profile = 'ppc', readyTimeoutMs = 30000) {
  const exe = path.join(buildDir, 'bin', 'cedevice');
  if (!existsSync(exe)) throw new Error(`${exe} is missing: build the cedevice target first`);
  const state = mkdtempSync(path.join(tmpdir(), 'ce-browser-'));
  const child = spawn(exe, ['--state', state, '--port', '0', '--profile', profile], {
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
    child, state, output: () => output,
    async stop() {
      if (exited === null) {
        child.kill('SIGTERM');
        const done = await Promise.race([exitPromise, sleep(5000).then(() => null)]);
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

// JSON API calls to a device, with its token.
export async function api(device, method, route, body) {
  const resp = await fetch(device.base + route, {
    method,
    headers: { 'X-CE-Token': device.token, ...(body ? { 'Content-Type': 'application/json' } : {}) },
    body: body ? JSON.stringify(body) : undefined,
    signal: AbortSignal.timeout(30000),
  });
  const text = await resp.text();
  let json = null;
  try { json = JSON.parse(text); } catch (_) { /* not JSON */ }
  if (!resp.ok) throw new Error(`${method} ${route}: HTTP ${resp.status} ${text}`);
  return json;
}

// Every window in a screen's tree, with its parent chain, topmost first.
export function* walkWindows(list, ancestors = []) {
  for (const w of list || []) {
    yield { w, ancestors };
    yield* walkWindows(w.children, [...ancestors, w]);
  }
}
