// The page against fixture screens, in a process of its own with its own
// Chromium, so that it runs beside the tests on real devices
// (browser.test.mjs). A file can also run alone: node --test render.mjs.
import './render.mjs';
import './zoom.mjs';
import './inspector.mjs';
