// page.mjs: a click on the page to the redrawn screen, in the real browser:
// the page is clicked on notes.exe's Count button and the time runs until
// the counter's new text is drawn. Beside it, a no-op request (the tick
// count) sent from the same page. Both are timed inside the page. A second
// line splits the click's time: when the tap's answer came, when the screen
// answer's head came and its body was read, when the page had patched and
// drawn it, and the next frame after that (the request steps only where the
// page's WebSocket did not open and it fell back to requests).
// Usage: node bench/page.mjs BUILD_DIR
import { median, row } from './rows.mjs';
import { api, launchBrowser, startDevice, walkWindows } from '../tests/browser/helpers.mjs';

const BUILD = process.argv[2];
const RUNS = 15;

const device = await startDevice(BUILD, 'ppc');
const browser = await launchBrowser();
try {
  // A notes.exe of its own, started last so that its window is on top: its
  // Count button and its counter.
  let screen = await api(device, 'GET', '/api/screen');
  const booted = Date.now() + 20000;
  while (screen.tray.length < 2 && Date.now() < booted) screen = await api(device, 'GET', `/api/screen?since=${screen.version}`);
  const { pid } = await api(device, 'POST', '/api/launch', { path: '\\Windows\\notes.exe' });
  const find = (s) => {
    let button = null, counter = null;
    if (!s.windows.some((w) => w.pid === pid && w.visible)) return null;
    for (const { w } of walkWindows(s.windows)) {
      if (w.pid !== pid || !w.visible) continue;
      if (w.class === 'Button' && w.title === 'Count') button = w;
      if (w.class === 'Static' && /^Taps: \d+$/.test(w.title)) counter = w;
    }
    return button && counter ? { button, counter } : null;
  };
  const end = Date.now() + 20000;
  while (!find(screen) && Date.now() < end) screen = await api(device, 'GET', `/api/screen?since=${screen.version}`);
  const found = find(screen);
  if (!found) throw new Error('notes.exe did not show its Count button');
  const top = screen.windows.find((w) => w.pid === pid && w.visible);
  const context = await browser.newContext({ viewport: { width: 900, height: 1000 } });
  // Marks in the page: each request to the device, when its answer's head
  // came and when its body was read.
  await context.addInitScript(() => {
    window.benchMarks = [];
    const fetch = window.fetch;
    window.fetch = async (url, opts) => {
      const what = String(url).includes('/api/tap') ? 'tap' : String(url).includes('/api/screen') ? 'screen' : 'other';
      const resp = await fetch(url, opts);
      window.benchMarks.push([`${what} head`, performance.now()]);
      const json = resp.json.bind(resp);
      resp.json = async () => {
        const v = await json();
        window.benchMarks.push([`${what} read`, performance.now()]);
        return v;
      };
      return resp;
    };
  });
  const page = await context.newPage();
  await page.goto(device.url);
  await page.locator(`[data-hwnd="${found.counter.hwnd}"]`).waitFor();
  await page.locator(`[data-win="${top.hwnd}"]`).waitFor();
  // The page's WebSocket carries the click and the screen once it is open.
  const transport = await page.waitForFunction(() => document.documentElement.dataset.transport === 'socket', null, { timeout: 5000 })
    .then(() => 'socket', () => 'requests');

  const clicks = [], noops = [];
  const steps = { 'tap head': [], 'screen head': [], 'screen read': [], drawn: [], 'next frame': [] };
  for (let i = 0; i < RUNS; i++) {
    const click = await page.evaluate(({ button, counter }) => new Promise((resolve, reject) => {
      const b = document.querySelector(`[data-hwnd="${button}"][data-text="Count"]`);
      // The element showing the counter's text, not its window's canvas.
      const c = document.querySelector(`[data-hwnd="${counter}"][data-text]`);
      const before = c.dataset.text;
      const r = b.getBoundingClientRect();
      const done = () => {
        const now = document.querySelector(`[data-hwnd="${counter}"][data-text]`);
        return now && now.dataset.text !== before;
      };
      window.benchMarks = [];
      const t0 = performance.now();
      const obs = new MutationObserver(() => {
        if (!done()) return;
        obs.disconnect();
        const drawn = performance.now() - t0;
        const at = (what) => { const m = window.benchMarks.find(([w]) => w === what); return m ? m[1] - t0 : NaN; };
        const marks = { 'tap head': at('tap head'), 'screen head': at('screen head'), 'screen read': at('screen read'), drawn };
        requestAnimationFrame(() => setTimeout(() => resolve({ ...marks, 'next frame': performance.now() - t0 }), 0));
      });
      obs.observe(document.getElementById('screen'), { subtree: true, childList: true, attributes: true, characterData: true });
      setTimeout(() => { obs.disconnect(); reject(new Error('the counter did not change')); }, 10000);
      // A click: the page sends the tap when the pen comes up where it went down.
      const point = { bubbles: true, button: 0, clientX: (r.left + r.right) / 2, clientY: (r.top + r.bottom) / 2 };
      const screen = document.getElementById('screen');
      screen.dispatchEvent(new MouseEvent('mousedown', point));
      screen.dispatchEvent(new MouseEvent('mouseup', point));
    }), { button: found.button.hwnd, counter: found.counter.hwnd });
    clicks.push(click.drawn);
    for (const k of Object.keys(steps)) if (Number.isFinite(click[k])) steps[k].push(click[k]);
    noops.push(await page.evaluate(async () => {
      const token = new URLSearchParams(location.search).get('token');
      const t0 = performance.now();
      const r = await fetch('/api/ticks', { headers: { 'X-CE-Token': token } });
      await r.json();
      return performance.now() - t0;
    }));
  }
  row('page click to redrawn screen (notes Count)', median(clicks), 'ms', 'no-op request from the page', median(noops));
  console.log(`  over ${transport}; the click's steps, medians from the mousedown (ms): ${Object.entries(steps).filter(([, v]) => v.length).map(([k, v]) => `${k} ${median(v).toFixed(1)}`).join(', ')}`);
  if (process.env.BENCH_VERBOSE) console.log({ clicks, noops });
} finally {
  await browser.close().catch(() => {});
  await device.stop();
}
