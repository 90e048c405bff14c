// panel.js: what the panels beside the screen share: each is shown and
// hidden from a toolbar button (pressed while it shows), off by default,
// and remembered by the browser.
import { recall, remember } from './stored.js';

// Wires `button` to show and hide `panel`, remembered under `key`, and
// shows it as it was left; shown(on) follows every change. Answers the
// function that shows (true) or hides it.
export function panelSwitch(panel, button, key, shown) {
  const set = (on) => {
    panel.hidden = !on;
    button.setAttribute('aria-pressed', String(on));
    remember(key, on ? 'on' : 'off');
    shown(on);
  };
  button.addEventListener('click', () => set(panel.hidden));
  set(recall(key) === 'on');
  return set;
}

// Shows a panel's note (its status line): `text`, marked `kind` ('error')
// when given, under the panel's class for notes.
export function showNote(status, cls, text, kind = '') {
  status.textContent = text;
  status.className = kind ? `${cls} ${kind}` : cls;
}
