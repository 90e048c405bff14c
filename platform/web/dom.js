// dom.js: the small helpers every drawer builds with: elements placed in
// device pixels, elements marked as showing a window's text, Windows'
// "&" prefixes, SVG shapes, icons on a canvas, a rectangle's sizes, and a
// window's handle as the page writes it.

const SVG_NS = 'http://www.w3.org/2000/svg';

export const rw = (r) => r[2] - r[0];
export const rh = (r) => r[3] - r[1];

// A window's handle in hex, eight digits.
export const handleText = (hwnd) => `0x${(Number(hwnd) >>> 0).toString(16).padStart(8, '0')}`;

export function el(tag, cls, parent) {
  const n = document.createElement(tag);
  if (cls) n.className = cls;
  if (parent) parent.appendChild(n);
  return n;
}

export function place(n, l, t, w, h) {
  n.style.left = `${l}px`;
  n.style.top = `${t}px`;
  n.style.width = `${Math.max(0, w)}px`;
  n.style.height = `${Math.max(0, h)}px`;
}

// Places n at rectangle r (screen pixels) within a box whose top left is origin.
export const placeRect = (n, r, origin) => place(n, r[0] - origin[0], r[1] - origin[1], rw(r), rh(r));

// Marks an element as showing a window's text.
export function tagText(n, hwnd, text, role) {
  n.dataset.hwnd = String(hwnd);
  n.dataset.text = text == null ? '' : String(text);
  if (role) n.dataset.role = role;
  return n;
}

// Appends text with Windows prefix handling: "&&" shows "&", "&x"
// underlines x; without prefixes the text is shown as it is. "\n" breaks
// the line (the containers use pre/pre-wrap white-space).
export function appendText(parent, text, prefix = true) {
  const s = String(text == null ? '' : text).replace(/\r\n?/g, '\n');
  if (!prefix) { parent.appendChild(document.createTextNode(s)); return; }
  let run = '';
  const chars = [...s];
  for (let i = 0; i < chars.length; i++) {
    const c = chars[i];
    if (c !== '&') { run += c; continue; }
    const next = chars[i + 1];
    if (next === undefined) break;            // a lone trailing "&" shows nothing
    i++;
    if (next === '&') { run += '&'; continue; }
    if (run) { parent.appendChild(document.createTextNode(run)); run = ''; }
    el('u', '', parent).textContent = next;
  }
  if (run) parent.appendChild(document.createTextNode(run));
}

// An SVG of w x h holding parts [[tag, attributes], ...].
export function svg(w, h, parts) {
  const s = document.createElementNS(SVG_NS, 'svg');
  s.setAttribute('width', w);
  s.setAttribute('height', h);
  s.setAttribute('viewBox', `0 0 ${w} ${h}`);
  for (const [tag, attrs] of parts) {
    const p = document.createElementNS(SVG_NS, tag);
    for (const k of Object.keys(attrs)) p.setAttribute(k, attrs[k]);
    s.appendChild(p);
  }
  return s;
}

// The RGBA bytes of an icon given as {width, height, rgba: base64 RGBA
// top-down}; null when the data is missing or the wrong length. Decoded
// once per icon object.
const iconBytes = new WeakMap();
export function iconPixels(icon) {
  if (!icon || !(icon.width > 0) || !(icon.height > 0) || typeof icon.rgba !== 'string') return null;
  let bytes = iconBytes.get(icon);
  if (bytes) return bytes;
  try {
    const bin = atob(icon.rgba);
    bytes = new Uint8ClampedArray(bin.length);
    for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  } catch (_) { return null; }
  if (bytes.length !== icon.width * icon.height * 4) return null;
  iconBytes.set(icon, bytes);
  return bytes;
}

// A canvas showing an icon in a box of boxW x boxH (its own size when not
// given); null when the icon has no whole picture.
export function iconCanvas(icon, boxW, boxH) {
  const bytes = iconPixels(icon);
  if (!bytes) return null;
  const c = document.createElement('canvas');
  c.width = icon.width;
  c.height = icon.height;
  c.className = 'icon-canvas';
  c.style.width = `${boxW || icon.width}px`;
  c.style.height = `${boxH || icon.height}px`;
  c.getContext('2d').putImageData(new ImageData(bytes, icon.width, icon.height), 0, 0);
  return c;
}
