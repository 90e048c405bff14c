// main.js: the screen page's start-up. It follows the device's screen (the
// transport brings answers, the follower turns them into screens, the
// renderer draws them), scales it (zoom), sends the pen and the keys back
// (input), and shows the panels beside it (the inspector, which sets the
// page's selection, the message log, which follows it, the device's files
// and registry, and the programs' debug output, with a notice when one
// crashes).
import { listen } from './input.js';
import { DebugPanel } from './debugpanel.js';
import { Inspector } from './inspector.js';
import { isVersionOnly, ScreenFollower } from './patch.js';
import { Renderer } from './render.js';
import { Surfaces } from './surfaces.js';
import { selection } from './selection.js';
import { resizableColumns, resizableSide } from './resize.js';
import { MessagesPanel } from './spypanel.js';
import { FilesPanel } from './filespanel.js';
import { RegistryPanel } from './regpanel.js';
import { Transport } from './transport.js';
import { Zoom } from './zoom.js';

const TOKEN = new URLSearchParams(location.search).get('token') || '';
const NO_TOKEN = 'No token: open the link the device printed (…/?token=…).';

const $ = (id) => document.getElementById(id);
const screenEl = $('screen');
const connEl = $('conn');

// The connection's state ('ok'; 'lost', the device does not answer;
// 'down', it refuses the page): while it is lost the screen is greyed and
// says that the device is not running, until it answers again.
function status(state, text) {
  connEl.className = `conn conn-${state}`;
  $('conn-text').textContent = text;
  screenEl.classList.toggle('stopped', state === 'lost');
  $('screen-stopped').hidden = state !== 'lost';
}
const message = (text) => { $('message').textContent = text; };

const follower = new ScreenFollower();
const surfaces = new Surfaces();
const renderer = new Renderer($('screen-content'), (icon) => follower.icon(icon), surfaces);
const zoom = new Zoom($('stage'), screenEl, [$('screen-content'), $('screen-overlay')], $('zoom'));
let drawn = null;                       // the last screen drawn: {screen, version, clock} (it is patched in place)

function draw(screen) {
  const byHwnd = renderer.render(screen);
  // The socket brings the painted pixels itself; the long poll fetches them.
  if (!transport.socketOpen) surfaces.follow(byHwnd, (hwnd) => transport.call(`/api/shot?hwnd=${hwnd}`));
  drawn = { screen, version: screen.version, clock: screen.clock };
  $('profile').textContent = screen.profile || '?';
  document.title = `CE device (${screen.profile || '?'})`;
  screenEl.dataset.version = String(screen.version);
  screenEl.dataset.profile = screen.profile || '';
  zoom.screenDrawn({ width: screen.width, height: screen.height });
  inspector.show(screen, byHwnd);
  messages.show(byHwnd);
}

// Draws the screen an answer gives (poll or socket) and returns it; null
// when the answer patches a screen the page does not have.
function onAnswer(answer) {
  const screen = follower.take(answer);
  if (!screen) return null;
  status('ok', 'connected');
  // The clock moves without a new version: redraw when it changed too.
  // An answer that only moves the version on (the clock with it unchanged)
  // needs no redraw.
  if (drawn && isVersionOnly(answer)) {
    drawn.version = screen.version;
    screenEl.dataset.version = String(screen.version);
  } else if (!drawn || screen.version !== drawn.version || screen.clock !== drawn.clock) {
    draw(screen);
  }
  return screen;
}

const transport = new Transport({ token: TOKEN, onAnswer, onPixels: (data) => surfaces.take(data),
                                  baseId: () => follower.id, status, message });
const inspector = new Inspector({
  panel: $('inspector'), toggle: $('inspect'), pick: $('inspect-pick'), tree: $('inspect-tree'),
  details: $('inspect-details'), outline: $('inspect-outline'), screenEl,
}, { get: (path) => transport.get(path), selection, changed: () => zoom.apply() });
const messages = new MessagesPanel({
  panel: $('messages'), toggle: $('messages-toggle'), target: $('spy-target'), start: $('spy-start'),
  childrenBox: $('spy-children'), pause: $('spy-pause'), clear: $('spy-clear'), status: $('spy-status'),
  scroller: $('spy-log'), rows: $('spy-rows'), filter: $('spy-filter'), copy: $('spy-copy'),
}, { call: (path, opts) => transport.call(path, opts), selection, changed: () => zoom.apply() });
// The device's files and registry.
const files = new FilesPanel({
  panel: $('files'), toggle: $('files-toggle'), path: $('files-path'), up: $('files-up'), rows: $('files-rows'),
  status: $('files-status'),
}, { call: (path, opts) => transport.call(path, opts), changed: () => zoom.apply() });
const registry = new RegistryPanel({
  panel: $('registry'), toggle: $('registry-toggle'), path: $('reg-path'), up: $('reg-up'),
  deleteKey: $('reg-delete-key'), newValue: $('reg-new'), keys: $('reg-keys'), values: $('reg-values'),
  form: $('reg-form'), formName: $('reg-form-name'), formType: $('reg-form-type'), formData: $('reg-form-data'),
  status: $('reg-status'),
}, { call: (path, opts) => transport.call(path, opts), changed: () => zoom.apply() });
const debug = new DebugPanel({
  panel: $('debug'), toggle: $('debug-toggle'), rows: $('debug-rows'), scroller: $('debug-log'),
  clear: $('debug-clear'), notices: $('notices'),
}, { get: (path, opts) => transport.call(path, opts).then((r) => r.json()), changed: () => zoom.apply() });
resizableSide($('side'));
resizableColumns($('spy-log').querySelector('table'));
listen(screenEl, {
  post: (route, body) => transport.post(route, body),
  size: () => drawn && drawn.screen,
  zoom,
  takePress: (e) => inspector.takePress(e),
});

zoom.apply();
if (!TOKEN) {
  status('down', 'no token');
  message(NO_TOKEN);
} else {
  transport.start();
  debug.follow();
}
