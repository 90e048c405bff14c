// selection.js: the window the page's panels look at. The inspector sets it
// (a row chosen, a window picked on the screen); any panel follows it by
// listening for its "change" event (event.detail: the handle, or null), as
// the inspector's details do.

export class Selection extends EventTarget {
  constructor() {
    super();
    this.hwnd = null;
  }

  set(hwnd) {
    if (hwnd === this.hwnd) return;
    this.hwnd = hwnd;
    this.dispatchEvent(new CustomEvent('change', { detail: hwnd }));
  }
}

// The page's one selection.
export const selection = new Selection();
