// zoom.js: how large the screen is drawn. The zoom chosen in the toolbar
// (1x, 1.5x or 2x) is remembered in the browser; the screen's content is
// laid out in device pixels and scaled as a whole, and a point on the page
// maps back to the device pixel under it.

export const ZOOMS = [1, 1.5, 2];
const ZOOM_KEY = 'ce.zoom';
const DEFAULT_ZOOM = 1.5;

function loadZoom() {
  let z = NaN;
  try { z = parseFloat(localStorage.getItem(ZOOM_KEY)); } catch (_) { /* storage off */ }
  return ZOOMS.includes(z) ? z : DEFAULT_ZOOM;
}

export class Zoom {
  // screen: the screen's box; content: what is laid out in device pixels
  // inside it; select: the toolbar's choice.
  constructor(screen, content, select) {
    this.screen = screen;
    this.content = content;
    this.select = select;
    this.factor = loadZoom();
    this.size = null;                   // the device's screen, {width, height}
    select.addEventListener('change', () => {
      const z = parseFloat(select.value);
      if (!ZOOMS.includes(z)) return;
      this.factor = z;
      try { localStorage.setItem(ZOOM_KEY, String(z)); } catch (_) { /* storage off */ }
      this.apply();
    });
  }

  // Scales the screen of `size` (the last one when not given).
  apply(size) {
    if (size) this.size = size;
    const z = this.factor;
    this.select.value = String(z);
    this.content.style.zoom = String(z);
    if (this.size) {
      this.screen.style.width = `${this.size.width * z}px`;
      this.screen.style.height = `${this.size.height * z}px`;
    }
    this.screen.dataset.zoom = String(z);
  }

  // The device pixel under a point of the page (client coordinates).
  devicePoint(clientX, clientY) {
    const r = this.screen.getBoundingClientRect();
    return { x: Math.floor((clientX - r.left) / this.factor), y: Math.floor((clientY - r.top) / this.factor) };
  }
}
