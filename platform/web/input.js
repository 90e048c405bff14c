// input.js: the pen and the keyboard on the screen: a press of the left or
// right button taps the device pixel under it (the left one drags from there
// when it moves before it comes up); keys typed while the screen
// has the focus go to the device by name (Enter, Up, …), and text (a key's
// character, a dead key's composed one, an input method's composition, a
// paste) as its characters, one key each, a pair of surrogates whole.

// The keys that move a caret, which Shift makes extend a selection.
const SHIFTED = new Set(['Up', 'Down', 'Left', 'Right', 'Home', 'End', 'Delete', 'Tab']);
const KEY_NAMES = {
  Enter: 'Enter', Escape: 'Escape', Tab: 'Tab', Backspace: 'Backspace', Delete: 'Delete',
  ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  Home: 'Home', End: 'End', ' ': 'Space', Spacebar: 'Space',
};

// The device's name of a key event that is not text, or null when it is
// text (which comes as the typing field's input) or the browser's:
// shortcuts with Ctrl/Alt/Meta belong to the browser (Ctrl+R, Ctrl+V,
// Alt+Left…); AltGr, which reports Ctrl+Alt on some systems, types text.
export function keyName(e) {
  const altGr = e.getModifierState && e.getModifierState('AltGraph');
  if ((e.ctrlKey || e.altKey || e.metaKey) && !altGr) return null;
  if (e.isComposing) return null;
  const name = KEY_NAMES[e.key];
  // Shift held with a key that moves: the device extends a selection.
  return name && e.shiftKey && SHIFTED.has(name) ? `Shift+${name}` : name || null;
}

// The keys that type a text: each character (a code point, so a pair of
// surrogates stays whole), a line break as Enter.
export function textKeys(text) {
  return [...text.replace(/\r\n?/g, '\n')].map((c) => (c === '\n' ? 'Enter' : c === ' ' ? 'Space' : c));
}

// Sends the screen's pen and keys: post(route, body) sends one input,
// size() is the device's screen ({width, height}) or null before the first,
// zoom maps a page point to a device pixel, and takePress(event), when it
// answers true, has taken a press for the page itself (the inspector's pick).
export function listen(screen, { post, size, zoom, takePress }) {
  // The typing field: the screen's focus goes to it, so that the browser's
  // text input (dead keys, input methods, paste) has an editable place to
  // compose in; what it takes goes to the device and leaves it empty.
  const typing = screen.querySelector('#screen-keys');
  const send = () => {
    const text = typing.value;
    typing.value = '';
    for (const key of textKeys(text)) post('/api/key', { key });
  };
  screen.addEventListener('focus', () => typing.focus());
  typing.addEventListener('input', (e) => { if (!e.isComposing) send(); });
  typing.addEventListener('compositionend', send);
  typing.addEventListener('paste', (e) => {
    e.preventDefault();
    for (const key of textKeys(e.clipboardData ? e.clipboardData.getData('text/plain') : '')) post('/api/key', { key });
  });
  // The pen: a tap where it comes up where it went down; a drag (the
  // device gets the pen down, its move and its going up) where it moved.
  screen.addEventListener('mousedown', (e) => {
    const s = size();
    if (!s || (e.button !== 0 && e.button !== 2)) return;
    if (takePress(e)) { e.preventDefault(); return; }
    const p = zoom.devicePoint(e.clientX, e.clientY);
    if (p.x < 0 || p.y < 0 || p.x >= s.width || p.y >= s.height) return;
    const body = { x: p.x, y: p.y };
    if (e.button === 2) body.button = 'right';
    if (e.button !== 0) { post('/api/tap', body); return; }
    const up = (u) => {
      window.removeEventListener('mouseup', up, true);
      const q = zoom.devicePoint(u.clientX, u.clientY);
      const to = { x: Math.min(Math.max(q.x, 0), s.width - 1), y: Math.min(Math.max(q.y, 0), s.height - 1) };
      if (to.x !== p.x || to.y !== p.y) { body.toX = to.x; body.toY = to.y; }
      post('/api/tap', body);
    };
    window.addEventListener('mouseup', up, true);
  });
  screen.addEventListener('contextmenu', (e) => e.preventDefault());
  screen.addEventListener('keydown', (e) => {
    const name = keyName(e);
    if (!name) return;
    e.preventDefault();  // Tab keeps the focus; Enter and Space type no text
    post('/api/key', { key: name });
  });
}
