// Every browser test in one process, so that they share one Chromium and one
// device per profile (shared.mjs). A file can also run alone:
// node --test dialogs.mjs. The fixture tests come first; on a shared device,
// the tests that start more programs come last.
import './render.mjs';
import './dialogs.mjs';
import './picker.mjs';
import './traymenu.mjs';
import './shell.mjs';
import './screen.mjs';
