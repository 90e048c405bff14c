// patch.js: the screen as the device sends it to the page: a whole screen
// or what changed since a screen the page has (a JSON Patch against it, by
// its id), with icons named by a hash of their pixels, each sent once and
// kept here. No DOM: node's test runner runs this as it is.

const ICON_CACHE_MAX = 512;

// Applies a JSON Patch (add, remove, replace: what the device sends) to a
// copy: every object and array on an operation's path is copied once, the
// rest is shared with `doc`, which stays as it was. So a window object met
// again after a patch shows what it showed before, and the drawing of it
// can be kept (render.js).
export function applyPatch(doc, ops) {
  const root = { v: doc };
  const copied = new Set();
  for (const op of ops) {
    const parts = op.path === '' ? [] : op.path.split('/').slice(1).map((p) => p.replace(/~1/g, '/').replace(/~0/g, '~'));
    let parent = root, key = 'v';
    for (const p of parts) {
      let next = parent[key];
      if (next === null || typeof next !== 'object') throw new Error(`patch: no ${op.path}`);
      if (!copied.has(next)) {
        next = Array.isArray(next) ? next.slice() : Object.assign({}, next);
        parent[key] = next;
        copied.add(next);
      }
      parent = next;
      key = Array.isArray(parent) && p !== '-' ? Number(p) : p;
    }
    if (op.op === 'replace') parent[key] = op.value;
    else if (op.op === 'add' && Array.isArray(parent)) parent.splice(key === '-' ? parent.length : key, 0, op.value);
    else if (op.op === 'add') parent[key] = op.value;
    else if (op.op === 'remove' && Array.isArray(parent)) parent.splice(key, 1);
    else if (op.op === 'remove') delete parent[key];
    else throw new Error(`patch: ${op.op}`);
  }
  return root.v;
}

// Whether an answer is a patch that changes nothing but the version.
export const isVersionOnly = (a) => !!a && Array.isArray(a.patch) && a.patch.every((op) => op.path === '/version');

// The screen the page follows: the last one the device sent (icons by
// hash) and its id, and the icons' pixels by hash.
export class ScreenFollower {
  constructor() {
    this.raw = null;          // the screen as the device sent it
    this.id = null;           // its id, the base of the next patch
    this.icons = new Map();   // hash -> {width, height, rgba}, the most recently sent last
  }

  // The screen an answer gives: a whole screen, or the kept one patched;
  // null when the answer patches a screen the page does not have. A patch
  // that does not fit throws, and the next answer must be a whole screen.
  take(a) {
    if (!a || typeof a !== 'object' || !('id' in a)) return a;   // the whole screen, icons inline
    for (const [hash, icon] of Object.entries(a.icons || {})) {
      this.icons.delete(hash);
      this.icons.set(hash, icon);
      if (this.icons.size > ICON_CACHE_MAX) this.icons.delete(this.icons.keys().next().value);
    }
    let next;
    if (a.screen) next = a.screen;
    else if (Array.isArray(a.patch) && this.raw && a.base === this.id) {
      try {
        next = applyPatch(this.raw, a.patch);
      } catch (e) {
        this.raw = this.id = null;
        throw e;
      }
    } else return null;
    this.raw = next;
    this.id = a.id;
    return next;
  }

  // The icon an icon in the screen names: its pixels when it is named by
  // hash (the screen is patched and drawn as it came, without a copy).
  icon(given) {
    return given && typeof given.hash === 'string' ? this.icons.get(given.hash) || null : given;
  }
}
