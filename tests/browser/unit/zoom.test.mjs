// The fit zoom's choice (platform/web/zoom.js) under node alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fitFactor } from '../../../platform/web/zoom.js';

test('fit takes the largest whole factor that fits (or 1.5 where 2 does not), else the largest fraction, to hundredths', () => {
  // [screen, room, factor]
  const cases = [
    [[240, 320], [768, 835], 2],          // 3.2 across, 2.6 down: the height decides
    [[240, 320], [1368, 1032], 3],
    [[640, 240], [868, 632], 1],          // the Handheld PC in a 900-pixel-wide window
    [[240, 320], [768, 532], 1.5],        // a Pocket PC in 800 x 600: 2x does not fit, 1x would waste the room
    [[240, 320], [768, 479], 1],          // 1.497 down: not 1.5
    [[240, 320], [768, 640], 2],
    [[640, 240], [1280, 480], 2],         // exactly twice
    [[640, 240], [1279, 480], 1.5],       // a pixel short of it: 1.5
    [[240, 320], [448, 312], 0.97],       // 0.975: below 1x, a fraction
    [[640, 240], [448, 312], 0.7],
    [[640, 240], [100, 100], 0.25],       // no smaller than a quarter: the stage scrolls
    [[640, 240], [0, 0], 0.25],           // no room at all (a hidden stage)
  ];
  for (const [[w, h], [rw, rh], want] of cases) {
    assert.equal(fitFactor({ width: w, height: h }, { width: rw, height: rh }), want, `${w}x${h} in ${rw}x${rh}`);
  }
});
