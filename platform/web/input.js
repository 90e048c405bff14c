// input.js: the pen and the keyboard on the screen: a press of the left or
// right button taps the device pixel under it, and keys typed while the
// screen has the focus go to the device by name (Enter, Up, a character…).

const KEY_NAMES = {
  Enter: 'Enter', Escape: 'Escape', Tab: 'Tab', Backspace: 'Backspace', Delete: 'Delete',
  ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  Home: 'Home', End: 'End', ' ': 'Space', Spacebar: 'Space',
};

// The device's name of a key event, or null when the browser keeps it:
// shortcuts with Ctrl/Alt/Meta belong to the browser (Ctrl+R, Alt+Left…);
// AltGr, which reports Ctrl+Alt on some systems, still types characters.
export function keyName(e) {
  const altGr = e.getModifierState && e.getModifierState('AltGraph');
  if ((e.ctrlKey || e.altKey || e.metaKey) && !altGr) return null;
  if (e.isComposing) return null;
  const name = KEY_NAMES[e.key];
  if (name) return name;
  return [...e.key].length === 1 ? e.key : null;
}

// Sends the screen's pen and keys: post(route, body) sends one input,
// size() is the device's screen ({width, height}) or null before the first,
// zoom maps a page point to a device pixel, and takePress(event), when it
// answers true, has taken a press for the page itself (the inspector's pick).
export function listen(screen, { post, size, zoom, takePress }) {
  screen.addEventListener('mousedown', (e) => {
    const s = size();
    if (!s || (e.button !== 0 && e.button !== 2)) return;
    if (takePress(e)) { e.preventDefault(); return; }
    const p = zoom.devicePoint(e.clientX, e.clientY);
    if (p.x < 0 || p.y < 0 || p.x >= s.width || p.y >= s.height) return;
    const body = { x: p.x, y: p.y };
    if (e.button === 2) body.button = 'right';
    post('/api/tap', body);
  });
  screen.addEventListener('contextmenu', (e) => e.preventDefault());
  screen.addEventListener('keydown', (e) => {
    const name = keyName(e);
    if (!name) return;
    e.preventDefault();
    post('/api/key', { key: name });
  });
}
