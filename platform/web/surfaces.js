// surfaces.js: the pixels programs paint, one canvas a window, drawn
// beneath the window's child controls at its client area. The device sends
// them over the page's socket as binary messages (the device's
// pixelfeed.h): a window's whole surface when the page first sees it, then
// only the rectangles that changed, deflated; they are written into the
// canvas in the order they came. Without the socket (the long poll), the
// page fetches a painted window's whole picture (/api/shot) each time the
// screen says it painted again. A window that has not painted has none.

const HEADER = 16;

// The parts of one message; null when it is not one.
export function parsePixels(buffer) {
  if (!(buffer instanceof ArrayBuffer) || buffer.byteLength < HEADER) return null;
  const v = new DataView(buffer);
  const count = v.getUint16(12, true);
  const start = HEADER + count * 8;
  if (buffer.byteLength < start) return null;
  const rects = [];
  for (let i = 0; i < count; i++) {
    const o = HEADER + i * 8;
    rects.push([v.getUint16(o, true), v.getUint16(o + 2, true), v.getUint16(o + 4, true), v.getUint16(o + 6, true)]);
  }
  return {
    hwnd: v.getUint32(0, true), serial: v.getUint32(4, true),
    width: v.getUint16(8, true), height: v.getUint16(10, true), whole: (v.getUint8(14) & 1) !== 0,
    rects, packed: new Uint8Array(buffer, start),
  };
}

async function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

export class Surfaces {
  constructor() {
    this.canvases = new Map();     // hwnd -> canvas of its current surface (dataset.serial)
    this.chain = Promise.resolve();
    this.applied = 0;              // messages written into canvases so far (the tests read it)
    this.shots = new Map();        // hwnd -> the surface's "serial:drawn" fetched as a picture
  }

  // The canvas of a window's surface ({width, height, serial} as the screen
  // or a message gives it), made blank when the surface is new; a canvas of
  // the window's former surface on the page is replaced by it.
  canvasFor(hwnd, surface) {
    const serial = String(Number(surface.serial) >>> 0);
    let c = this.canvases.get(hwnd);
    if (c && c.dataset.serial === serial) return c;
    const old = c;
    c = document.createElement('canvas');
    c.className = 'surface';
    c.width = surface.width;
    c.height = surface.height;
    c.style.width = `${surface.width}px`;
    c.style.height = `${surface.height}px`;
    c.dataset.serial = serial;
    c.dataset.hwnd = String(hwnd);
    if (old) {
      // The overlap stays until the new surface's pixels come.
      c.getContext('2d').drawImage(old, 0, 0);
      if (old.parentNode) old.replaceWith(c);
    }
    this.canvases.set(hwnd, c);
    return c;
  }

  // A binary message of the socket: queued behind the ones before it.
  take(buffer) {
    const m = parsePixels(buffer);
    if (!m) return false;
    this.chain = this.chain.then(() => this.apply(m)).catch((e) => console.error('pixels', e));
    return true;
  }

  async apply(m) {
    const rgba = await inflate(m.packed);
    const c = this.canvasFor(m.hwnd, m);
    const g = c.getContext('2d');
    let at = 0;
    for (const [l, t, r, b] of m.rects) {
      const w = r - l, h = b - t;
      if (w <= 0 || h <= 0) continue;
      const n = w * h * 4;
      if (at + n > rgba.length) break;
      g.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset + at, n), w, h), l, t);
      at += n;
    }
    this.applied++;
    c.dataset.applied = String(this.applied);
  }

  // Without the socket: the whole picture of each shown window that painted
  // since the page last fetched it; shot(hwnd) answers the route's Response.
  follow(byHwnd, shot) {
    for (const w of byHwnd.values()) {
      if (!w.surface || !w.visible) continue;
      const key = `${w.surface.serial}:${w.surface.drawn}`;
      if (this.shots.get(w.hwnd) === key) continue;
      this.shots.set(w.hwnd, key);
      const surface = w.surface, hwnd = w.hwnd;
      this.chain = this.chain.then(async () => {
        const resp = await shot(hwnd);
        if (!resp.ok) return;
        const picture = await createImageBitmap(await resp.blob());
        this.canvasFor(hwnd, surface).getContext('2d').drawImage(picture, 0, 0);
        this.applied++;
        this.canvases.get(hwnd).dataset.applied = String(this.applied);
      }).catch((e) => console.error('pixels', e));
    }
  }

  // Forgets the canvases of windows no longer on the screen.
  retain(byHwnd) {
    for (const hwnd of [...this.canvases.keys()]) {
      if (byHwnd.has(hwnd)) continue;
      this.canvases.delete(hwnd);
      this.shots.delete(hwnd);
    }
  }
}
