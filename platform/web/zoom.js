// zoom.js: how large the screen is drawn. "Fit", the default, scales it to
// the largest size the stage holds, by a whole factor wherever one fits (at
// 2x each device pixel is 2 x 2 page pixels, so lines and icons stay crisp),
// or 1.5x where 2x does not fit and 1x would leave most of the room empty;
// in a stage smaller than the screen itself, by the largest fraction that
// fits, to hundredths, down to MIN_FIT (then the stage scrolls). The stage
// keeps room for the screen at 1x while the window has it: the panels
// beside it narrow first. It fits
// again whenever the stage changes size. The fixed zooms stay in the
// choice, which the browser remembers. The screen is centred in the stage
// on whole pixels (half a pixel off would blur it). Its content is laid out
// in device pixels and scaled as a whole; a point on the page maps back to
// the device pixel under it at any factor.
import { recall, remember } from './stored.js';

export const FIT = 'fit';
export const FIXED_ZOOMS = [1, 1.5, 2];
const ZOOM_KEY = 'ce.zoom';
const MIN_FIT = 0.25;

// The factor "fit" chooses for a screen of `size` in a room of `room` ({width, height}).
export function fitFactor(size, room) {
  const most = Math.min(room.width / size.width, room.height / size.height);
  if (!(most > 0)) return MIN_FIT;
  if (most >= 1.5 && most < 2) return 1.5;
  if (most >= 1) return Math.floor(most);
  return Math.max(MIN_FIT, Math.floor(most * 100) / 100);
}

// The zoom chosen last in this browser: "fit" or one of the fixed factors.
function loadChoice() {
  const z = parseFloat(recall(ZOOM_KEY));
  return FIXED_ZOOMS.includes(z) ? z : FIT;
}

export class Zoom {
  // stage: the room the screen sits in (centred); screen: the screen's box;
  // scaled: what is laid out in device pixels inside it (scaled together);
  // select: the toolbar's choice.
  constructor(stage, screen, scaled, select) {
    this.stage = stage;
    this.screen = screen;
    this.scaled = scaled;
    this.select = select;
    this.choice = loadChoice();
    this.factor = 1;
    this.size = null;                   // the device's screen, {width, height}
    select.addEventListener('change', () => this.choose(select.value));
    new ResizeObserver(() => this.apply()).observe(stage);
  }

  choose(value) {
    const z = value === FIT ? FIT : parseFloat(value);
    if (z !== FIT && !FIXED_ZOOMS.includes(z)) return;
    this.choice = z;
    remember(ZOOM_KEY, String(z));
    this.apply();
  }

  // The stage's room for the screen: inside its padding, which holds the
  // screen's frame.
  room() {
    const cs = getComputedStyle(this.stage);
    return {
      width: this.stage.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight),
      height: this.stage.clientHeight - parseFloat(cs.paddingTop) - parseFloat(cs.paddingBottom),
    };
  }

  // The device's screen is drawn: scaled anew only when its size differs
  // from the last one, since the room changes only with the stage, which
  // the observer follows (and reading the room forces a layout).
  screenDrawn(size) {
    if (this.size && this.size.width === size.width && this.size.height === size.height) return;
    this.apply(size);
  }

  // Scales the screen of `size` (the last one when not given) and centres it.
  apply(size) {
    if (size) this.size = size;
    const room = this.room();
    const z = this.choice === FIT ? (this.size ? fitFactor(this.size, room) : 1) : this.choice;
    this.factor = z;
    this.select.value = String(this.choice);
    for (const e of this.scaled) e.style.zoom = String(z);
    if (this.size) {
      this.keepRoom();
      const w = this.size.width * z, h = this.size.height * z;
      Object.assign(this.screen.style, {
        width: `${w}px`, height: `${h}px`,
        marginLeft: `${Math.max(0, Math.floor((room.width - w) / 2))}px`,
        marginTop: `${Math.max(0, Math.floor((room.height - h) / 2))}px`,
      });
    }
    this.screen.dataset.zoom = String(z);
    this.screen.dataset.zoomChoice = String(this.choice);
  }

  // Keeps room in the stage for the screen at 1x before the panels beside it
  // take theirs (down to their least width); a window too narrow even then
  // leaves the stage what the panels do not need.
  keepRoom() {
    const cs = getComputedStyle(this.stage);
    const pad = parseFloat(cs.paddingLeft) + parseFloat(cs.paddingRight);  // outside the stage's min-width
    const row = this.stage.parentElement;
    let others = 0;
    for (const e of row.children) {
      if (e === this.stage) continue;
      const ec = getComputedStyle(e);
      if (ec.display !== 'none') others += parseFloat(ec.minWidth) || 0;
    }
    this.stage.style.minWidth = `${Math.max(0, Math.min(this.size.width, row.clientWidth - others - pad))}px`;
  }

  // The device pixel under a point of the page (client coordinates).
  devicePoint(clientX, clientY) {
    const r = this.screen.getBoundingClientRect();
    return { x: Math.floor((clientX - r.left) / this.factor), y: Math.floor((clientY - r.top) / this.factor) };
  }
}
