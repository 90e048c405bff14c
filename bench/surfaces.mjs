// surfaces.mjs: painted pixels on the page, in the real browser. A test
// program (paintbox.exe) paints a 10 x 10 square whose colour is the wall
// clock's microseconds when it paints; the page is watched until that
// square is in its canvas and until the next frame after, and the time
// read back from the colour. Beside it, a round trip on a loopback socket
// in this process. Then the bytes the page's socket carried: the whole
// 200 x 150 window when the page first saw it, against one 10 x 10 change,
// beside the window's raw RGBA and beside the same window as PNG. Last, the
// painted window left idle with the page watching: the program's and the
// device's CPU time over a few seconds (from /proc/PID/stat) beside a
// `sleep` over the same seconds, and the frames the page's socket carried
// meanwhile (none is right).
// Usage: node bench/surfaces.mjs BUILD_DIR
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { median, row } from './rows.mjs';
import { api, launchBrowser, request, startDevice, waitScreen } from '../tests/browser/helpers.mjs';

const BUILD = process.argv[2];
const RUNS = 25;
const WM_APP = 0x8000;
const IDLE_SECONDS = 5;
const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

// A host process's CPU time (user and system, all its threads) in ms, from
// /proc/PID/stat (its utime and stime, fields 14 and 15, in clock ticks).
function cpuMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) * 1000 / CLOCK_TICKS;
}

// Round trips of one byte on a loopback TCP connection, in ms.
async function socketRoundTrips(n) {
  const server = net.createServer((s) => s.on('data', (d) => s.write(d)));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const client = net.connect(server.address().port, '127.0.0.1');
  client.setNoDelay(true);
  await new Promise((r) => client.once('connect', r));
  const times = [];
  for (let i = 0; i < n; i++) {
    const t0 = performance.now();
    await new Promise((r) => { client.once('data', r); client.write('x'); });
    times.push(performance.now() - t0);
  }
  client.destroy();
  server.close();
  return times;
}

const device = await startDevice(BUILD, 'ppc', 30000, ['--no-startup']);
const browser = await launchBrowser();
try {
  mkdirSync(path.join(device.state, 'root', 'Test'), { recursive: true });
  copyFileSync(path.join(BUILD, 'testimage', 'Test', 'paintbox.exe'), path.join(device.state, 'root', 'Test', 'paintbox.exe'));
  const context = await browser.newContext({ viewport: { width: 900, height: 1000 } });
  const page = await context.newPage();
  const frames = [];
  page.on('websocket', (ws) => ws.on('framereceived', ({ payload }) => frames.push(
    typeof payload === 'string' ? { binary: false, bytes: Buffer.byteLength(payload) } : { binary: true, bytes: payload.length })));
  await page.goto(device.url);
  await page.waitForFunction(() => document.documentElement.dataset.transport === 'socket', null, { timeout: 15000 });
  const { pid } = await api(device, 'POST', '/api/launch', { path: '\\Test\\paintbox.exe' });
  const screen = await waitScreen(device, (s) => s.windows.some((w) => w.pid === pid && w.surface?.drawn >= 1), 'paintbox painted');
  const win = screen.windows.find((w) => w.pid === pid);
  await page.locator(`canvas.surface[data-hwnd="${win.hwnd}"][data-applied]`).waitFor({ timeout: 10000 });
  const whole = frames.filter((f) => f.binary).reduce((n, f) => Math.max(n, f.bytes), 0);

  const shown = [], framed = [];
  let changeBytes = 0, changePixels = 0, changeFrames = 0;
  for (let i = 0; i < RUNS; i++) {
    const at = 10 + (i % 10) * 15, from = frames.length;
    // The watch is in place before the paint is asked for.
    await page.evaluate(({ hwnd, x, y }) => { window.benchPaint = new Promise((resolve, reject) => {
      const c = document.querySelector(`canvas.surface[data-hwnd="${hwnd}"]`);
      const before = Number(c.dataset.applied);
      const obs = new MutationObserver(() => {
        const now = document.querySelector(`canvas.surface[data-hwnd="${hwnd}"]`);
        if (Number(now.dataset.applied) <= before) return;
        obs.disconnect();
        const t = performance.timeOrigin + performance.now();
        const d = now.getContext('2d').getImageData(x + 5, y + 5, 1, 1).data;
        const painted = (d[0] << 16) | (d[1] << 8) | d[2];
        const ago = (us) => (((Math.floor(us * 1000) & 0xFFFFFF) - painted + 0x1000000) % 0x1000000) / 1000;
        const inCanvas = ago(t);
        requestAnimationFrame(() => setTimeout(() => resolve({ inCanvas, nextFrame: ago(performance.timeOrigin + performance.now()) }), 0));
      });
      obs.observe(document.getElementById('screen'), { subtree: true, attributes: true, attributeFilter: ['data-applied'] });
      setTimeout(() => { obs.disconnect(); reject(new Error('the square did not show')); }, 10000);
    }); }, { hwnd: win.hwnd, x: at, y: 20 });
    await api(device, 'POST', '/api/post', { hwnd: win.hwnd, msg: WM_APP + 1, wparam: at | (20 << 16), lparam: 0 });
    const r = await page.evaluate(() => window.benchPaint);
    shown.push(r.inCanvas);
    framed.push(r.nextFrame);
    const change = frames.slice(from);
    changeBytes = change.reduce((n, f) => n + f.bytes, 0);
    changeFrames = change.length;
    changePixels = change.filter((f) => f.binary).reduce((n, f) => n + f.bytes, 0);
  }
  const trips = await socketRoundTrips(RUNS);
  row('paint (ReleaseDC) to the page\'s canvas', median(shown), 'ms', 'loopback socket round trip', median(trips));
  row('paint (ReleaseDC) to the next frame after', median(framed), 'ms', 'loopback socket round trip', median(trips));

  // Idle: the window has painted and waits, the page watching it.
  await new Promise((r) => setTimeout(r, 1000));
  const ps = await api(device, 'GET', '/api/ps');
  const hostPid = ps.processes.find((p) => p.pid === pid).host_pid;
  const sleeper = spawn('sleep', [String(IDLE_SECONDS + 5)], { stdio: 'ignore' });
  try {
    const from = frames.length;
    const before = { program: cpuMs(hostPid), device: cpuMs(device.child.pid), sleep: cpuMs(sleeper.pid) };
    await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
    const program = cpuMs(hostPid) - before.program, dev = cpuMs(device.child.pid) - before.device;
    const slept = cpuMs(sleeper.pid) - before.sleep;
    const idleFrames = frames.slice(from);
    row(`idle painted window, ${IDLE_SECONDS} s: the program's CPU`, program, 'ms', `\`sleep\` over the same ${IDLE_SECONDS} s`, slept);
    row(`idle painted window, ${IDLE_SECONDS} s: the device's CPU`, dev, 'ms', `\`sleep\` over the same ${IDLE_SECONDS} s`, slept);
    row(`idle painted window, ${IDLE_SECONDS} s: socket frames`, idleFrames.length, '', 'the frames of one 10 x 10 change', changeFrames);
    row(`idle painted window, ${IDLE_SECONDS} s: socket bytes`, idleFrames.reduce((n, f) => n + f.bytes, 0), 'B', 'one 10 x 10 change, with its patch', changeBytes);
  } finally {
    sleeper.kill('SIGKILL');
  }

  const raw = win.surface.width * win.surface.height * 4;
  row('bytes: a 10 x 10 change, pixels', changePixels, 'B', 'the whole window as it came', whole);
  row('bytes: a 10 x 10 change, with its patch', changeBytes, 'B', 'the whole window as it came', whole);
  row('bytes: the whole window as it came', whole, 'B', `its raw RGBA (${win.surface.width} x ${win.surface.height})`, raw);
  // The other way the pixels could travel: the same window as PNG (the shot's, libpng's defaults).
  const shot = await request(device, 'GET', `/api/shot?hwnd=${win.hwnd}`, { headers: { 'X-CE-Token': device.token } });
  row('bytes: the whole window as it came', whole, 'B', 'the same window as PNG', shot.body.length);
  await context.close();
} finally {
  await browser.close().catch(() => {});
  await device.stop();
}
