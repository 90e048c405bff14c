// panel.js: what the panels beside the screen share: each is shown and
// hidden from a toolbar button (pressed while it shows), off by default,
// and remembered by the browser.

// Wires `button` to show and hide `panel`, remembered under `key`, and
// shows it as it was left; shown(on) follows every change. Answers the
// function that shows (true) or hides it.
export function panelSwitch(panel, button, key, shown) {
  const set = (on) => {
    panel.hidden = !on;
    button.setAttribute('aria-pressed', String(on));
    try { localStorage.setItem(key, on ? 'on' : 'off'); } catch (_) { /* storage off */ }
    shown(on);
  };
  button.addEventListener('click', () => set(panel.hidden));
  let stored = null;
  try { stored = localStorage.getItem(key); } catch (_) { /* storage off */ }
  set(stored === 'on');
  return set;
}
