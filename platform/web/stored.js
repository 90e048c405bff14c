// stored.js: what the browser remembers for the page (the zoom, which
// panels show), by key; a browser that keeps no storage remembers nothing.

// The value kept under `key`; null when there is none.
export function recall(key) {
  try { return localStorage.getItem(key); } catch (_) { return null; /* storage off */ }
}

export function remember(key, value) {
  try { localStorage.setItem(key, value); } catch (_) { /* storage off */ }
}
