// A document for the page's drawers under node: linkedom's, made the global
// one, as the drawers find it in a browser (each test file runs in a process
// of its own). linkedom lays nothing out and draws no canvas: a canvas's 2D
// context here keeps the picture put on it, and layout stays with the
// browser tests.
import { parseHTML } from 'linkedom';

export function installDocument() {
  const { window, document } = parseHTML(
    '<!doctype html><html><body><div id="screen"><div id="screen-content"></div></div></body></html>');
  globalThis.window = window;
  globalThis.document = document;
  globalThis.ImageData = class ImageData {
    constructor(data, width, height) { Object.assign(this, { data, width, height }); }
  };
  window.HTMLCanvasElement.prototype.getContext = function getContext() {
    const canvas = this;
    return { putImageData(image) { canvas.picture = image; } };
  };
  return document;
}
