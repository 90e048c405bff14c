// Every browser test in one process, so that they share one Chromium and one
// device per profile (shared.mjs). A file can also run alone:
// node --test dialogs.mjs. The fixture tests come first; on a shared device,
// the tests that start more programs come last. Chromium and the three
// profiles' devices and pages start together, while the fixture tests run.
import { startEarly } from './shared.mjs';
import './render.mjs';
import './dialogs.mjs';
import './picker.mjs';
import './traymenu.mjs';
import './shell.mjs';
import './screen.mjs';

startEarly(['ppc', 'pspc', 'hpc']);
