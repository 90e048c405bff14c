// The page's patch logic (platform/web/patch.js) under node alone: JSON
// Patch applied to a copy that shares what the patch did not touch, and the
// screen the page follows from the device's answers, icons by hash.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { applyPatch, isVersionOnly, ScreenFollower } from '../../../platform/web/patch.js';

describe('applyPatch', () => {
  const doc = () => ({ version: 1, focus: 5, windows: [{ hwnd: 1, title: 'a', children: [] }, { hwnd: 2, title: 'b' }],
    sip: { on: false }, 'a/b': { '~x': 1 } });

  test('each operation, on objects and arrays', () => {
    // [what, operations, what the patched document holds (the parts compared)]
    const cases = [
      ['replace a field', [{ op: 'replace', path: '/focus', value: 9 }], (d) => d.focus, 9],
      ['replace in an array', [{ op: 'replace', path: '/windows/1/title', value: 'c' }], (d) => d.windows[1].title, 'c'],
      ['add a field', [{ op: 'add', path: '/sip/caps', value: true }], (d) => d.sip, { on: false, caps: true }],
      ['add into an array', [{ op: 'add', path: '/windows/1', value: { hwnd: 3 } }], (d) => d.windows.map((w) => w.hwnd), [1, 3, 2]],
      ['add at the end', [{ op: 'add', path: '/windows/-', value: { hwnd: 4 } }], (d) => d.windows.map((w) => w.hwnd), [1, 2, 4]],
      ['remove from an array', [{ op: 'remove', path: '/windows/0' }], (d) => d.windows.map((w) => w.hwnd), [2]],
      ['remove a field', [{ op: 'remove', path: '/sip/on' }], (d) => d.sip, {}],
      ['escaped names', [{ op: 'replace', path: '/a~1b/~0x', value: 2 }], (d) => d['a/b'], { '~x': 2 }],
      ['the whole document', [{ op: 'replace', path: '', value: { version: 7 } }], (d) => d, { version: 7 }],
      ['in order', [{ op: 'add', path: '/windows/0', value: { hwnd: 8 } }, { op: 'remove', path: '/windows/1' }],
        (d) => d.windows.map((w) => w.hwnd), [8, 2]],
    ];
    for (const [what, ops, part, want] of cases) {
      const before = doc();
      const kept = JSON.stringify(before);
      assert.deepEqual(part(applyPatch(before, ops)), want, what);
      assert.equal(JSON.stringify(before), kept, `${what}: the document patched stays as it was`);
    }
  });

  test('what the patch does not touch is shared, what it touches is copied once', () => {
    const before = doc();
    const after = applyPatch(before, [
      { op: 'replace', path: '/windows/1/title', value: 'c' },
      { op: 'replace', path: '/windows/1/hwnd', value: 22 },
    ]);
    assert.notEqual(after, before);
    assert.equal(after.windows[0], before.windows[0], 'an untouched window is the same object');
    assert.equal(after.sip, before.sip);
    assert.notEqual(after.windows[1], before.windows[1]);
    assert.deepEqual(after.windows[1], { hwnd: 22, title: 'c' });
  });

  test('a path that is not there, or an operation it does not know, fails', () => {
    assert.throws(() => applyPatch(doc(), [{ op: 'replace', path: '/focus/x/y', value: 1 }]), /patch: no \/focus\/x\/y/);
    assert.throws(() => applyPatch(doc(), [{ op: 'move', path: '/focus', from: '/version' }]), /patch: move/);
  });
});

describe('ScreenFollower', () => {
  const whole = (id, version, icons = {}) => ({ id, version, icons, screen: { version, tray: [{ icon: { hash: 'h1' } }] } });

  test('a whole screen, then patches of the one it has; a patch of another base gives nothing', () => {
    const f = new ScreenFollower();
    const plain = { version: 1, windows: [] };
    assert.equal(f.take(plain), plain, 'a screen without an id is the whole screen, as it came');
    assert.equal(f.take({ id: 'b', base: 'a', version: 2, patch: [] }), null, 'no base yet');
    const first = f.take(whole('a', 1));
    assert.equal(first.version, 1);
    assert.equal(f.id, 'a');
    const next = f.take({ id: 'b', base: 'a', version: 2, patch: [{ op: 'replace', path: '/version', value: 2 }] });
    assert.equal(next.version, 2);
    assert.equal(next.tray, first.tray, 'what the patch left is shared');
    assert.equal(f.id, 'b');
    assert.equal(f.take({ id: 'c', base: 'a', version: 3, patch: [] }), null, 'a patch of a screen no longer held');
    assert.equal(f.id, 'b', 'and the page keeps what it has');
  });

  test('a patch that does not fit fails and forgets the screen, so that the next answer is whole', () => {
    const f = new ScreenFollower();
    f.take(whole('a', 1));
    assert.throws(() => f.take({ id: 'b', base: 'a', version: 2, patch: [{ op: 'replace', path: '/nothing/here', value: 1 }] }));
    assert.equal(f.id, null);
    assert.equal(f.take({ id: 'c', base: 'b', version: 3, patch: [] }), null);
    assert.equal(f.take(whole('d', 4)).version, 4);
  });

  test('icons come once by hash and are kept, the most recently sent 512', () => {
    const f = new ScreenFollower();
    const pixels = { width: 16, height: 16, rgba: 'AAAA' };
    const screen = f.take(whole('a', 1, { h1: pixels }));
    assert.equal(f.icon(screen.tray[0].icon), pixels, 'named by its hash');
    const inline = { width: 1, height: 1, rgba: 'AAAA' };
    assert.equal(f.icon(inline), inline, 'an icon given inline is itself');
    assert.equal(f.icon({ hash: 'nope' }), null);
    assert.equal(f.icon(null), null);
    // 511 more icons keep the first; its sending again makes it the newest.
    const more = (from, n) => Object.fromEntries(Array.from({ length: n }, (_, i) => [`x${from + i}`, pixels]));
    f.take({ id: 'b', base: 'a', version: 2, icons: more(0, 511), patch: [] });
    assert.equal(f.icon({ hash: 'h1' }), pixels);
    f.take({ id: 'c', base: 'b', version: 3, icons: { h1: pixels }, patch: [] });
    f.take({ id: 'd', base: 'c', version: 4, icons: more(511, 1), patch: [] });
    assert.equal(f.icon({ hash: 'x0' }), null, 'the oldest goes');
    assert.equal(f.icon({ hash: 'h1' }), pixels, 'the one sent again stays');
  });

  test('a patch of the version alone is told apart', () => {
    assert.equal(isVersionOnly({ patch: [{ op: 'replace', path: '/version', value: 2 }] }), true);
    assert.equal(isVersionOnly({ patch: [] }), true);
    assert.equal(isVersionOnly({ patch: [{ op: 'replace', path: '/version', value: 2 }, { op: 'replace', path: '/clock', value: 'x' }] }), false);
    assert.equal(isVersionOnly({ screen: {} }), false);
    assert.equal(isVersionOnly(null), false);
  });
});
