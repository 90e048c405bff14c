// The browser tests on real devices in one process, so that they share one
// Chromium and one device per profile (shared.mjs); the fixture tests run
// beside them in page.test.mjs. A file can also run alone:
// node --test dialogs.mjs. On a shared device, the tests that start more
// programs come last. Chromium and the three profiles' devices and pages
// start together, at once.
import { startEarly } from './shared.mjs';
import './dialogs.mjs';
import './picker.mjs';
import './traymenu.mjs';
import './shell.mjs';
import './screen.mjs';
import './crossorigin.mjs';
import './readmepictures.mjs';
import './inspector-device.mjs';
import './messages-device.mjs';
import './surfaces.mjs';
import './drawpad.mjs';
import './lists-device.mjs';
import './edit-device.mjs';
import './files-device.mjs';
import './ownerdraw-device.mjs';
import './debug-device.mjs';

startEarly(['ppc', 'pspc', 'hpc']);
