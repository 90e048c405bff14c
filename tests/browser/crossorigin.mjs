// Another page on this computer, served from another local port, aims at the
// device while the browser holds the device's cookie: the browser sends its
// simple requests with that cookie (127.0.0.1 on any port is the same site),
// so the device itself must refuse them for their Origin. Its own page, with
// the same cookie and the same requests, does change the device.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { isDeepStrictEqual } from 'node:util';
import { api, request, startDevice } from './helpers.mjs';
import { BUILD, sharedBrowser } from './shared.mjs';

const KEY = 'HKEY_CURRENT_USER\\CrossOrigin';
const NOTES = '\\Windows\\notes.exe';

// What one page's requests to the device carried and got, as Chromium's
// network stack saw them (Playwright has only the headers the page itself
// set for a fetch, and no answer to a socket's handshake): requests by id
// {url, method, type (as the page set it), body, headers (as sent), status,
// failed}, sockets by id {url, error}.
async function watchNetwork(page) {
  const cdp = await page.context().newCDPSession(page);
  const requests = new Map(), sockets = new Map();
  const of = (map, id) => map.get(id) ?? map.set(id, {}).get(id);
  const lower = (headers) => Object.fromEntries(Object.entries(headers).map(([k, v]) => [k.toLowerCase(), v]));
  cdp.on('Network.requestWillBeSent', (e) => Object.assign(of(requests, e.requestId), {
    url: e.request.url, method: e.request.method, type: lower(e.request.headers)['content-type'], body: e.request.postData,
  }));
  cdp.on('Network.requestWillBeSentExtraInfo', (e) => { of(requests, e.requestId).headers = lower(e.headers); });
  cdp.on('Network.responseReceivedExtraInfo', (e) => { of(requests, e.requestId).status = e.statusCode; });
  cdp.on('Network.loadingFailed', (e) => { of(requests, e.requestId).failed = e.corsErrorStatus?.corsError ?? e.errorText; });
  cdp.on('Network.webSocketCreated', (e) => { of(sockets, e.requestId).url = e.url; });
  cdp.on('Network.webSocketFrameError', (e) => { of(sockets, e.requestId).error = e.errorMessage; });
  await cdp.send('Network.enable');
  return { requests, sockets };
}

// Polls until pred() holds (10 s at most); its last answer.
async function until(pred, what) {
  const end = Date.now() + 10000;
  for (;;) {
    const v = pred();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Defined in every page of the test's context: the requests both pages make,
// each answering once it has settled.
function defineProbes() {
  window.ceProbe = {
    // A fetch POST; {answered, type, status, text} or {answered: false, error}.
    async post(url, body, type, mode) {
      try {
        const r = await fetch(url, { method: 'POST', mode, credentials: 'include', headers: { 'Content-Type': type }, body });
        return { answered: true, type: r.type, status: r.status, text: await r.text() };
      } catch (e) {
        return { answered: false, error: String(e) };
      }
    },
    // A text/plain form POSTed into a hidden frame, its body the JSON of
    // `fields`: the form sends "name=value", so the name carries the JSON up
    // to its first '=' (inside a field's text), the value the rest.
    form(url, fields) {
      const json = JSON.stringify(fields);
      const cut = json.indexOf('=');
      const frame = document.createElement('iframe');
      frame.name = `sink-${Math.random().toString(36).slice(2)}`;
      frame.hidden = true;
      document.body.append(frame);
      const form = document.createElement('form');
      Object.assign(form, { method: 'post', enctype: 'text/plain', action: url, target: frame.name });
      const input = document.createElement('input');
      Object.assign(input, { type: 'hidden', name: json.slice(0, cut), value: json.slice(cut + 1) });
      form.append(input);
      document.body.append(form);
      return new Promise((resolve) => {
        frame.addEventListener('load', () => resolve({ loaded: true }), { once: true });
        form.submit();
      });
    },
    // A WebSocket; whether it opened, and how it closed.
    socket(url) {
      return new Promise((resolve) => {
        let opened = false, error = false;
        const ws = new WebSocket(url);
        ws.onopen = () => { opened = true; ws.close(); };
        ws.onerror = () => { error = true; };
        ws.onclose = (e) => resolve({ opened, error, code: e.code });
      });
    },
  };
}

describe('a page of another local port cannot drive the device', { timeout: 120000 }, () => {
  let device, context, own, other, server, wire;

  const setBody = (name, value = 'written') => ({ op: 'set', path: KEY, name, value });
  const regValue = (name) => request(device, 'GET', `/api/reg?path=${encodeURIComponent(KEY)}&name=${name}`,
    { headers: { 'X-CE-Token': device.token } });
  const notesPids = async () => (await api(device, 'GET', '/api/ps')).processes
    .filter((p) => p.path === NOTES).map((p) => p.pid);

  before(async () => {
    const opened = sharedBrowser().then((browser) => browser.newContext());
    device = await startDevice(BUILD, 'ppc');
    context = await opened;
    await context.addInitScript(defineProbes);

    // The device's page, whose address sets the cookie for 127.0.0.1.
    own = await context.newPage();
    await own.goto(device.url);
    await own.waitForSelector('#screen[data-version]');

    server = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<!doctype html><title>another page</title><body></body>');
    });
    await new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(0, '127.0.0.1', resolve);
    });
    other = await context.newPage();
    wire = await watchNetwork(other);
    await other.goto(`http://127.0.0.1:${server.address().port}/`);
  });

  after(async () => {
    await context?.close().catch(() => {});
    if (server) {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    }
    await device?.stop();
  });

  test("the device's own page changes it with its cookie", async () => {
    const cookies = await context.cookies(device.base);
    assert.ok(cookies.some((c) => c.name === 'ce_token' && c.value === device.token), 'the page set its cookie');

    const set = await own.evaluate(([url, body]) => ceProbe.post(url, body, 'application/json', 'cors'),
      [`${device.base}/api/reg`, JSON.stringify(setBody('own'))]);
    assert.equal(set.status, 200, set.text);
    assert.deepEqual(await (await regValue('own')).json(), { type: 'sz', value: 'written' });

    const before = await notesPids();
    const launched = await own.evaluate(([url, body]) => ceProbe.post(url, body, 'application/json', 'cors'),
      [`${device.base}/api/launch`, JSON.stringify({ path: NOTES })]);
    assert.equal(launched.status, 200, launched.text);
    const { pid } = JSON.parse(launched.text);
    assert.ok(!before.includes(pid) && (await notesPids()).includes(pid), `a new notes.exe (pid ${pid}) in the process list`);

    const socket = await own.evaluate((url) => ceProbe.socket(url), `ws://127.0.0.1:${device.port}/api/ws`);
    assert.equal(socket.opened, true, "a socket from the device's own page opens");
  });

  test("another port's requests and sockets are refused and change nothing", async () => {
    const notesBefore = await notesPids();
    const base = device.base;
    const ws = `ws://127.0.0.1:${device.port}/api/ws`;
    const sets = { fetch: setBody('fetch'), leaked: setBody('leaked'), form: setBody('form', 'form=sent'), json: setBody('json') };
    const launch = { path: NOTES }, launchForm = { path: NOTES, args: 'form=sent' };
    const attempts = await other.evaluate(async ({ base, token, ws, sets, launch, launchForm }) => {
      const all = {
        'reg: fetch, no-cors, text/plain': ceProbe.post(`${base}/api/reg`, JSON.stringify(sets.fetch), 'text/plain', 'no-cors'),
        'reg: fetch, no-cors, text/plain, token in the address':
          ceProbe.post(`${base}/api/reg?token=${token}`, JSON.stringify(sets.leaked), 'text/plain', 'no-cors'),
        'reg: form, text/plain': ceProbe.form(`${base}/api/reg`, sets.form),
        'reg: fetch, application/json': ceProbe.post(`${base}/api/reg`, JSON.stringify(sets.json), 'application/json', 'cors'),
        'launch: fetch, no-cors, text/plain': ceProbe.post(`${base}/api/launch`, JSON.stringify(launch), 'text/plain', 'no-cors'),
        'launch: form, text/plain': ceProbe.form(`${base}/api/launch`, launchForm),
        'launch: fetch, application/json': ceProbe.post(`${base}/api/launch`, JSON.stringify(launch), 'application/json', 'cors'),
        'socket, cookie': ceProbe.socket(ws),
        'socket, token in the address': ceProbe.socket(`${ws}?token=${token}`),
      };
      const settled = await Promise.all(Object.values(all));
      return Object.fromEntries(Object.keys(all).map((name, i) => [name, settled[i]]));
    }, { base, token: device.token, ws, sets, launch, launchForm });

    // The page itself: a JSON POST to another origin needs the device's leave,
    // which it does not give, so the browser sends none; no socket opens.
    for (const name of ['reg: fetch, application/json', 'launch: fetch, application/json']) {
      assert.equal(attempts[name].answered, false, `${name}: ${JSON.stringify(attempts[name])}`);
    }
    for (const name of ['socket, cookie', 'socket, token in the address']) {
      assert.deepEqual(attempts[name], { opened: false, error: true, code: 1006 }, name);
    }

    // On the wire: the simple requests reached the device, with the cookie,
    // that page's Origin and a well-formed command, and were refused for it;
    // the JSON ones went no further than the browser's question.
    const origin = `http://127.0.0.1:${server.address().port}`;
    const toDevice = () => [...wire.requests.values()].filter((r) => r.url?.startsWith(base));
    const posts = await until(() => {
      const p = toDevice().filter((r) => r.method === 'POST');
      return p.length >= 7 && p.every((r) => r.status || r.failed) && p.filter((r) => r.status).every((r) => r.headers) && p;
    }, 'the seven POSTs to settle on the wire');
    const simple = [
      ['/api/reg', sets.fetch], ['/api/reg?token=', sets.leaked], ['/api/reg', sets.form],
      ['/api/launch', launch], ['/api/launch', launchForm],
    ];
    const sentAs = (route, type, command) => posts.filter((r) => r.url.startsWith(base + route) && r.type === type &&
      isDeepStrictEqual(JSON.parse(r.body), command));
    for (const [route, command] of simple) {
      const what = `${route} ${JSON.stringify(command)}`;
      const [hit, ...more] = sentAs(route, 'text/plain', command);
      assert.ok(hit && more.length === 0, `${what} was sent once: ${JSON.stringify(posts)}`);
      assert.equal(hit.headers.cookie, `ce_token=${device.token}`, `${what}: the browser sent the cookie`);
      assert.equal(hit.headers.origin, origin, what);
      assert.equal(hit.status, 403, what);
    }
    for (const [route, command] of [['/api/reg', sets.json], ['/api/launch', launch]]) {
      const unsent = sentAs(route, 'application/json', command);
      assert.equal(unsent.length, 1, `${route}: one JSON POST: ${JSON.stringify(posts)}`);
      assert.equal(unsent[0].status, undefined, `${route}: the JSON POST was not sent`);
      assert.match(unsent[0].failed, /^Preflight/, route);
    }
    assert.equal(posts.filter((r) => r.status !== undefined).length, simple.length, 'only the simple POSTs were answered');

    const sockets = await until(() => {
      const s = [...wire.sockets.values()].filter((x) => x.url?.startsWith(ws));
      return s.length === 2 && s.every((x) => x.error) && s;
    }, "the sockets' handshakes to fail");
    for (const s of sockets) assert.match(s.error, /\b403\b/, `${s.url}: the device refused the handshake`);

    // And on the device: no value written, no program started.
    for (const name of Object.keys(sets)) {
      const resp = await regValue(name);
      assert.equal(resp.status, 400, `${name}: ${await resp.text()}`);
      assert.ok((await resp.json()).error, name);
    }
    assert.deepEqual(await notesPids(), notesBefore, 'no notes.exe started');
  });
});
