// The README's pictures of the device are the ones scripts/pictures makes
// from this build: they are made again, into
// $CE_BUILD_DIR/test-artifacts/pictures/, and held against docs/: each
// picture's width and height exactly, and what it shows as the device
// described its screen at the shot (pictures.json: the windows' classes,
// texts and rectangles, a menu's items, the taskbar, the tray icons).
// Pixels are not compared: the taskbar's clock shows the host's time of
// day, text is drawn with the host's fonts, and the rows of lists and trees
// come in the order of the host's file system.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { HERE, pngSize } from './helpers.mjs';
import { LAYOUT_FILE, PICTURES, makePictures } from './pictures.mjs';
import { BUILD, sharedBrowser } from './shared.mjs';

const ROOT = path.resolve(HERE, '../..');
const DOCS = path.join(ROOT, 'docs');
// Made by scripts/pictures from the Wine tests' screenshots, not here.
const WINE_PICTURE = 'korvo-menu-wine.png';

describe("the README's pictures", { timeout: 120000 }, () => {
  test('docs/ holds the pictures that the device shows now', async () => {
    assert.ok(BUILD, 'CE_BUILD_DIR must name the build folder');
    const out = path.join(BUILD, 'test-artifacts', 'pictures');
    await makePictures(await sharedBrowser(), BUILD, out);
    const stale = `: scripts/pictures makes docs/ anew (this build's pictures are in ${out})`;
    const layouts = (dir) => JSON.parse(readFileSync(path.join(dir, LAYOUT_FILE), 'utf8'));
    const [made, kept] = [layouts(out), layouts(DOCS)];
    assert.deepEqual(Object.keys(kept), Object.keys(made), `docs/${LAYOUT_FILE} names other pictures${stale}`);
    for (const file of Object.keys(PICTURES)) {
      const size = (dir) => pngSize(readFileSync(path.join(dir, file)));
      assert.deepEqual(size(DOCS), size(out), `docs/${file} has another size${stale}`);
      assert.deepEqual(kept[file], made[file], `docs/${file} shows another screen${stale}`);
    }
  });

  test('the README shows every picture in docs/, and docs/ holds those that are made', () => {
    const readme = readFileSync(path.join(ROOT, 'README.md'), 'utf8');
    const shown = new Set([...readme.matchAll(/docs\/([\w-]+\.png)/g)].map((m) => m[1]));
    const files = readdirSync(DOCS).filter((f) => f.endsWith('.png'));
    const made = [...Object.keys(PICTURES), WINE_PICTURE];
    assert.deepEqual([...shown].sort(), [...files].sort(), 'the pictures the README shows, beside those in docs/');
    assert.deepEqual([...files].sort(), [...made].sort(), 'the pictures in docs/, beside those scripts/pictures makes');
  });
});
