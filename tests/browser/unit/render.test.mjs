// The page's drawers and renderer (platform/web/render.js, controls.js,
// shell.js) under node alone, on linkedom's document: what each window shows
// (texts, kinds, states, roles), which windows a patch draws anew and which
// keep their elements. Where things land on the screen, and what a person
// sees at a point, is the browser tests' (render.mjs).
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { installDocument } from './document.mjs';
import { Renderer } from '../../../platform/web/render.js';
import { ScreenFollower } from '../../../platform/web/patch.js';
import { H, LOOK, SHOWN_TEXTS, baseScreen, child, listsScreen, look, patchAnswers, treeScreen, viewsScreen, win } from '../fixtures.mjs';

const document = installDocument();

// A screen drawn into a fresh content element; icons resolved by `follower`.
function draw(screen, follower = new ScreenFollower()) {
  const content = document.createElement('div');
  const renderer = new Renderer(content, (icon) => follower.icon(icon));
  renderer.render(screen);
  const q = (sel) => content.querySelector(sel);
  const all = (sel) => [...content.querySelectorAll(sel)];
  return { content, renderer, q, all, text: (hwnd) => q(`[data-hwnd="${hwnd}"]`) };
}

const classes = (e) => e.getAttribute('class').split(/\s+/);
const hex = (hwnd) => `0x${hwnd.toString(16)}`;

describe('drawing the fixture screen', () => {
  const d = draw(baseScreen());

  test('control text reads as a person reads it', () => {
    const cases = SHOWN_TEXTS;
    for (const [hwnd, shown, raw] of cases) {
      const e = d.text(hwnd);
      assert.ok(e, `${hex(hwnd)} drawn`);
      assert.equal(e.textContent.trim(), shown, `${hex(hwnd)} text`);
      assert.equal(e.dataset.text, raw);
    }
    // "&x" underlines x, "&&" does not underline.
    const underlined = (hwnd) => [...d.text(hwnd).querySelectorAll('u')].map((u) => u.textContent);
    assert.deepEqual(underlined(H.amp), ['F']);
    assert.deepEqual(underlined(H.okbtn), ['O']);
    assert.deepEqual(underlined(H.noprefix), []);
  });

  test("hidden windows are not drawn; a captionless window's title shows only on the taskbar", () => {
    assert.equal(d.all('[data-text="Hidden"]').length, 0, 'hidden window drawn');
    assert.deepEqual(d.all(`[data-hwnd="${H.main}"][data-text="メイン"]`).map((e) => e.dataset.role), ['taskbar-title']);
  });

  test('buttons show their kind and state', () => {
    const cls = (hwnd, sel) => classes(d.q(`[data-win="${hwnd}"] ${sel}`));
    assert.ok(cls(H.okbtn, '.btn-push').includes('default'));
    assert.ok(!cls(H.okbtn, '.btn-push').includes('pushed'));
    assert.ok(cls(H.pushed, '.btn-push').includes('pushed'));
    assert.ok(!cls(H.pushed, '.btn-push').includes('default'));
    const marks = [[H.check, 'path', 1, false], [H.radio, 'circle', 0, true], [H.tri, 'path', 1, false]];
    for (const [hwnd, shape, n, radio] of marks) {
      const mark = d.q(`[data-win="${hwnd}"] .mark`);
      assert.equal(mark.querySelectorAll(shape).length, n, `mark of ${hex(hwnd)}`);
      assert.equal(classes(mark).includes('radio'), radio);
    }
    assert.ok(cls(H.tri, '.mark').includes('indeterminate'));
    assert.equal(d.q(`[data-win="${H.group}"] legend`).textContent, 'Group');
    assert.ok(classes(d.q(`[data-win="${H.off}"]`)).includes('disabled'), 'a disabled button is drawn disabled');
    assert.equal(d.all(`[data-win="${H.popup}"] [data-role="caption-close"]`).length, 0, 'no close button');
    assert.equal(d.all(`[data-win="${H.popup}"] [data-role="caption-ok"]`).length, 1);
  });

  test('a tray icon carries its tip and picture; one without pixels a placeholder', () => {
    assert.equal(d.all('[data-role="tray"]').length, 1);
    const tray = d.q('[data-role="tray"]');
    assert.equal(tray.getAttribute('title'), 'フィクスチャ');
    assert.equal(tray.dataset.hwnd, String(H.main));
    assert.equal(tray.querySelector('canvas').picture.data.length, 16 * 16 * 4);

    const next = baseScreen(2);
    next.tray[0].icon = { width: 32, height: 32, rgba: Buffer.alloc(32 * 32 * 4, 0xff).toString('base64') };
    next.tray.push({ index: 1, hwnd: H.main, pid: 3, id: 8, tip: 'なし', rect: [178, 5, 194, 21], icon: null });
    next.tray.push({ index: 2, hwnd: H.main, pid: 3, id: 9, tip: '短い', rect: [160, 5, 176, 21],
      icon: { width: 16, height: 16, rgba: Buffer.alloc(10).toString('base64') } });
    const d2 = draw(next);
    assert.equal(d2.q('[data-tray-index="0"] canvas').width, 32, 'a big icon keeps its pixels');
    for (const [index, tip] of [[1, 'なし'], [2, '短い']]) {
      const empty = d2.q(`[data-role="tray"][data-tray-index="${index}"]`);
      assert.equal(empty.getAttribute('title'), tip);
      assert.equal(empty.querySelectorAll('canvas').length, 0, `${tip}: no picture`);
      assert.ok(classes(empty).includes('no-icon'));
    }
  });

  test('the input panel shows once, from its window or from the sip field', () => {
    const withWindow = baseScreen(4);
    withWindow.sip.on = true;
    withWindow.windows.unshift(win(0x600, 'SipWndClass', '', [0, 220, 240, 300]));
    assert.equal(draw(withWindow).all('[data-role="sip"]').length, 1);
    const fieldOnly = baseScreen(5);
    fieldOnly.sip = { on: true, rect: [0, 220, 240, 300] };
    assert.equal(draw(fieldOnly).all('[data-role="sip"]').length, 1);
    assert.equal(draw(baseScreen(6)).all('[data-role="sip"]').length, 0);
  });
});

describe('what each look draws', () => {
  // [what, class, look, state, check of the window's element]
  const cases = [
    ['a black rectangle', 'STATIC', { kind: 'rect', colour: 'black' }, null, (e) => {
      assert.match(e.querySelector('.txt').getAttribute('style'), /background:\s*#000/);
    }],
    ['a grey frame', 'STATIC', { kind: 'frame', colour: 'gray' }, null, (e) => {
      assert.match(e.querySelector('.txt').getAttribute('style'), /box-shadow:\s*inset 0 0 0 1px #808080/);
    }],
    ['a bitmap, whose pixels are not sent', 'STATIC', { kind: 'bitmap' }, null, (e) => {
      assert.equal(e.querySelector('.client').childNodes.length, 0);
    }],
    ['an icon', 'STATIC', { kind: 'icon' }, { icon: { width: 2, height: 2, rgba: Buffer.alloc(16).toString('base64') } }, (e) => {
      assert.equal(e.querySelector('canvas').width, 2);
      assert.equal(e.querySelectorAll('[data-role="static"]').length, 0, 'no text');
    }],
    ['text that does not wrap', 'STATIC', look('text', { wrap: false }), null, (e) => {
      assert.deepEqual(classes(e.querySelector('[data-role="static"]')), ['txt', 'nowrap']);
    }],
    ['an owner-drawn button', 'BUTTON', { kind: 'ownerdraw' }, null, (e) => {
      assert.equal(e.querySelector('.client').childNodes.length, 0);
    }],
    ['a multiline push button', 'BUTTON', look('push', { multiline: true }), null, (e) => {
      assert.ok(classes(e.querySelector('.btn-push')).includes('multiline'));
    }],
    ['a check box with its text on the left, pushed', 'BUTTON', look('check', { leftText: true }), { pushed: true, check: 'unchecked' }, (e) => {
      assert.ok(classes(e.querySelector('.btn-check')).includes('lefttext'));
      assert.equal(e.querySelectorAll('.mark svg').length, 0, 'unchecked: no tick');
      assert.match(e.querySelector('.mark').getAttribute('style'), /background/);
    }],
    ['a checked radio button', 'BUTTON', LOOK.radio, { pushed: false, check: 'checked' }, (e) => {
      assert.equal(e.querySelectorAll('.mark.radio circle').length, 1);
    }],
    ['a centred multiline field without a border', 'EDIT', look('edit', { align: 'center', multiline: true }), null, (e) => {
      assert.ok(!classes(e.querySelector('.edit')).includes('border'));
      assert.deepEqual(classes(e.querySelector('[data-role="edit"]')), ['txt', 'wrap', 'align-center']);
      assert.equal(e.querySelector('[data-role="edit"]').textContent, 'x&y', 'a field shows its text as it is');
    }],
    ['a right-aligned field', 'EDIT', look('edit', { align: 'right' }), null, (e) => {
      assert.deepEqual(classes(e.querySelector('[data-role="edit"]')), ['txt', 'nowrap', 'align-right']);
    }],
  ];
  for (const [what, cls, l, state, check] of cases) {
    test(what, () => {
      const s = baseScreen(1);
      s.windows.find((w) => w.hwnd === H.main).children.unshift(child(0x700, cls, 'x&y', [0, 30, 100, 60], l, { state }));
      check(draw(s).q('[data-win="1792"]'));
    });
  }
});

describe('an edit field by its state', () => {
  // The field with the focus (the fixture's password field), its text shown
  // by its password character, and a multiline field without it.
  const drawField = (hwnd, title, l, state, focused) => {
    const s = baseScreen(1);
    s.windows.find((w) => w.hwnd === H.main).children.unshift(child(hwnd, 'EDIT', title, [0, 30, 100, 70], l, { state }));
    if (focused) s.focus = hwnd;
    return draw(s).q(`[data-win="${hwnd}"]`);
  };
  const half = baseScreen(1).metrics.charWidths.half;

  test('the selection and the caret of the focused field, in cells of the device', () => {
    const e = drawField(0x701, 'secret', look('edit', { password: true }),
      { selStart: 1, selEnd: 3, caret: 3, firstLine: 0, passwordChar: 0x23 }, true);
    const cells = [...e.querySelectorAll('.ch')];
    assert.equal(cells.map((c) => c.textContent).join(''), '######', 'the password character in each cell');
    assert.ok(cells.every((c) => c.style.width === `${half}px`));
    assert.deepEqual(cells.map((c) => classes(c).includes('sel')), [false, true, true, false, false, false]);
    const carets = [...e.querySelectorAll('.caret')];
    assert.equal(carets.length, 1);
    assert.equal(carets[0].style.left, `${3 * half}px`, 'the caret after the third cell');
  });

  test('a multiline field from its first line in view, without the focus', () => {
    const e = drawField(0x702, 'one\r\ntwo\r\n全角', look('edit', { multiline: true }),
      { selStart: 0, selEnd: 3, caret: 3, firstLine: 1, passwordChar: 0, lineStarts: [0, 5, 10] }, false);
    const lines = [...e.querySelectorAll('.edit-line')].map((l) => l.textContent);
    assert.deepEqual(lines, ['two', '全角']);
    const wide = [...e.querySelectorAll('.edit-line')][1].querySelector('.ch');
    assert.equal(wide.style.width, `${baseScreen(1).metrics.charWidths.full}px`, 'a full-width character takes a full cell');
    assert.equal(e.querySelectorAll('.caret, .ch.sel').length, 0, 'no caret or selection without the focus');
  });

  test('a wrapped field draws the lines the device wrapped, the caret at a break on the next', () => {
    const e = drawField(0x703, 'one two\r\nsix', look('edit', { multiline: true }),
      { selStart: 4, selEnd: 4, caret: 4, firstLine: 0, passwordChar: 0, lineStarts: [0, 4, 9] }, true);
    const rows = [...e.querySelectorAll('.edit-line')];
    assert.deepEqual(rows.map((l) => l.textContent), ['one ', 'two', 'six']);
    assert.deepEqual(rows.map((r) => r.querySelectorAll('.caret').length), [0, 1, 0], 'one caret, on the second line');
    assert.equal(rows[1].querySelector('.caret').style.left, '0px');
  });
});

describe('the taskbar by profile', () => {
  test('ppc: start flag, foreground title and clock', () => {
    const long = 'メインの題名はとても長くてトレイのアイコンまで届きそう';
    const s = baseScreen(1, 'ppc');
    s.windows[2].title = long;
    const bar = draw(s).q(`[data-win="${H.taskbar}"]`);
    assert.equal(bar.querySelector('[data-role="taskbar-title"]').textContent, long);
    assert.equal(bar.querySelectorAll('[data-role="start"] svg').length, 1);
    assert.equal(bar.querySelector('[data-role="clock"]').textContent, '12:34');
    assert.ok(!bar.textContent.includes('スタート'), 'no スタート button');
  });

  test('hpc: スタート button and task buttons, the tray inside the taskbar', () => {
    const s = baseScreen(1, 'hpc');
    s.windows[1] = win(H.taskbar, 'HHTaskBar', '', [0, 294, 240, 320]);
    s.tray[0].rect = [190, 299, 206, 315];
    s.taskbar.start = [2, 296, 58, 318];
    s.taskbar.buttons = [{ hwnd: H.main, title: 'メイン', active: true, rect: [62, 296, 150, 318] }];
    const bar = draw(s).q(`[data-win="${H.taskbar}"]`);
    assert.equal(bar.querySelector('[data-role="start"]').textContent, 'スタート');
    assert.equal(bar.querySelectorAll('[data-role="taskbar-title"]').length, 0);
    assert.equal(bar.querySelectorAll('[data-role="tray"]').length, 1, 'tray icon inside the taskbar');
    const task = bar.querySelector('[data-role="task-button"]');
    assert.equal(task.dataset.window, String(H.main));
    assert.ok(classes(task).includes('active'));
  });
});

describe('patches', () => {
  test('redraw the windows they change and keep the rest', () => {
    const follower = new ScreenFollower();
    const [first, ...steps] = patchAnswers();
    const content = document.createElement('div');
    const renderer = new Renderer(content, (icon) => follower.icon(icon));
    renderer.render(follower.take(first.answer));
    const q = (sel) => content.querySelector(sel);
    const all = (sel) => [...content.querySelectorAll(sel)];
    const texts = (sel) => all(sel).map((e) => e.textContent);
    // [windows drawn anew, windows kept as they were, what the page shows then], by step
    const checks = {
      'the version alone': [[], [H.popup, H.taskbar, H.main, H.amp, H.desktop]],
      "a control's text": [[H.center], [H.popup, H.taskbar, H.main, H.amp, H.right, H.clipped, H.desktop], () => {
        assert.equal(q(`[data-hwnd="${H.center}"]`).textContent, '真ん中');
        assert.equal(all('[data-text="中央"]').length, 0, 'the old text is gone');
      }],
      'the focus': [[H.pwd, H.okbtn], [H.main, H.amp, H.check, H.popup], () => {
        assert.equal(all(`[data-win="${H.okbtn}"] .btn-push.focused`).length, 1);
        assert.equal(all('.caret').length, 0, 'the caret left the field');
      }],
      "the foreground window's title": [[H.main, H.taskbar], [H.amp, H.clipped, H.popup, H.desktop], () => {
        assert.equal(q('[data-role="taskbar-title"]').textContent, '新メイン');
      }],
      'the clock': [[H.taskbar], [H.main, H.popup], () => {
        assert.equal(q('[data-role="clock"]').textContent, '12:35');
        assert.equal(all('[data-role="tray"] canvas').length, 1, 'the icon drawn again from the pixels the page keeps');
      }],
      'a window moved down': [[H.popup], [H.main, H.under, H.taskbar]],
      'a control hidden': [[], [H.main, H.noprefix, H.popup], () => {
        assert.equal(all(`[data-win="${H.amp}"]`).length, 0);
      }],
      'a window opened on top': [[0x300, 0x301], [H.popup, H.main, H.under]],
      'a window closed': [[], [0x300, H.main, H.taskbar], () => {
        assert.equal(all(`[data-win="${H.popup}"]`).length, 0);
        assert.equal(all('[data-text="ポップアップ"]').length, 0);
      }],
      'the input panel raised': [[0x600], [H.main, H.taskbar, 0x300], () => {
        assert.deepEqual(texts('[data-role="sip-key"]'), ['CAP', 'a']);
        assert.equal(all('.sip-key.on').length, 0);
      }],
      "the panel's caps key": [[0x600], [H.main, H.taskbar, 0x300], () => {
        assert.deepEqual(texts('.sip-key.on'), ['CAP']);
      }],
    };
    for (const { what, answer } of steps) {
      const marked = new Set(all('[data-win]'));
      renderer.render(follower.take(answer));
      const kept = (hwnds) => hwnds.filter((h) => marked.has(q(`[data-win="${h}"]`)));
      const [drawnAnew, same, check] = checks[what];
      assert.deepEqual(kept(same), same, `${what}: windows kept`);
      assert.deepEqual(kept(drawnAnew), [], `${what}: windows drawn anew`);
      if (check) check();
    }
    // A whole screen after the patches shows just what it holds.
    renderer.render(follower.take({ id: 'z', version: 20, icons: {}, screen: { ...baseScreen(20), tray: [] } }));
    assert.equal(q(`[data-hwnd="${H.popup}"]`).textContent, 'ポップアップ');
    assert.equal(all('[data-win="768"]').length, 0);
    assert.equal(q(`[data-hwnd="${H.center}"]`).textContent, '中央');
  });

  test('another profile or other metrics draw everything anew', () => {
    const content = document.createElement('div');
    const renderer = new Renderer(content, (icon) => icon);
    const s = baseScreen(1);
    renderer.render(s);
    const before = content.querySelector(`[data-win="${H.amp}"]`);
    renderer.render({ ...s, version: 2 });
    assert.equal(content.querySelector(`[data-win="${H.amp}"]`), before, 'the same screen keeps it');
    renderer.render({ ...s, version: 3, metrics: { ...s.metrics } });
    const after = content.querySelector(`[data-win="${H.amp}"]`);
    assert.notEqual(after, before, 'other metrics');
    renderer.render({ ...s, version: 4, metrics: s.metrics });
    const again = content.querySelector(`[data-win="${H.amp}"]`);
    renderer.render({ ...s, version: 5, metrics: s.metrics, profile: 'pspc' });
    assert.notEqual(content.querySelector(`[data-win="${H.amp}"]`), again, 'another profile');
  });
});

describe('list view, tree view and menu', () => {
  test('their state is drawn', () => {
    const d = draw(viewsScreen());
    const lv = d.q('[data-win="1024"]');
    assert.deepEqual([...lv.querySelectorAll('[data-role="lv-column"]')].map((e) => e.textContent), ['名前', 'サイズ']);
    // Rows start at "top"; the selected row is highlighted; the column's alignment.
    assert.deepEqual([...lv.querySelectorAll('.lv-row')].map((r) =>
      [...r.querySelectorAll('[data-role="lv-item"]')].map((c) => c.textContent).concat(classes(r).includes('selected'))),
    [['alpha', '12', false], ['beta', '345', true]]);
    assert.ok(classes(lv.querySelector('[data-text="345"]')).includes('align-right'));
    assert.deepEqual([...lv.querySelectorAll('[data-text="alpha"]')].map((c) => c.dataset.item), ['1']);

    const tv = d.q('[data-win="1280"]');
    assert.deepEqual([...tv.querySelectorAll('[data-role="tv-item"]')].map((e) => e.textContent), ['ルート', '子']);
    assert.ok(classes(tv.querySelectorAll('.tv-row')[1]).includes('selected'));

    const menu = d.q('[data-win="768"]');
    const items = [...menu.querySelectorAll('.menu-item')];
    assert.equal(items.length, 2);
    assert.equal(menu.querySelectorAll('.menu-sep').length, 1);
    assert.ok(classes(items[0]).includes('highlighted'));
    assert.ok(classes(items[1]).includes('grayed'));
    assert.equal(items[0].querySelector('.menu-text').textContent, '開く(O)');
    assert.equal(items[0].querySelector('.menu-acc').textContent, 'Ctrl+O');
  });

  test('a tree draws its lines and buttons, and a view that does not fit its scroll bar', () => {
    const d = draw(treeScreen());
    const tv = d.q('[data-win="1536"]');
    // Every row has its connecting lines; the rows with children a button, + or -.
    assert.equal(tv.querySelectorAll('.tv-lines').length, 5);
    assert.equal(tv.querySelectorAll('.tv-box').length, 3);
    const paths = [...tv.querySelectorAll('.tv-lines path')].map((e) => e.getAttribute('d'));
    // The first root row's line starts at its middle; A's goes on down to B; B's ends at its
    // middle; B1 carries the root level's line on to C and its own elbow.
    assert.equal(paths[0], 'M6.5 8.5 V16 M6.5 8.5 H12');
    assert.equal(paths[1], 'M6.5 0 V16 M18.5 0 V16 M18.5 8.5 H24');
    assert.equal(paths[2], 'M6.5 0 V16 M18.5 0 V8.5 M18.5 8.5 H24');
    assert.equal(paths[3], 'M6.5 0 V16 M30.5 0 V8.5 M30.5 8.5 H36');
    assert.equal(paths[4], 'M6.5 0 V8.5 M6.5 8.5 H12');
    const boxes = [...tv.querySelectorAll('.tv-box path')].map((e) => e.getAttribute('d'));
    assert.deepEqual(boxes.map((p) => p.includes('V')), [false, true, false]);
    assert.equal(tv.querySelectorAll('[data-role="vscroll"] .vs-arrow').length, 2);
    assert.equal(d.all('[data-win="1792"] [data-role="vscroll"]').length, 0, 'the list whose item fits has no bar');
  });
});

describe('list box and combo box', () => {
  test('the rows in view from the top one, the selection, the caret and the dropped list', () => {
    const d = draw(listsScreen());
    const lb = d.q('[data-win="2048"]');
    // 64 pixels of 16-pixel rows from row 1: four rows, "one" selected, the caret (focused) on "two".
    const rows = [...lb.querySelectorAll('[data-role="lb-item"]')];
    assert.deepEqual(rows.map((r) => [r.textContent, r.dataset.item, classes(r).includes('selected'),
      classes(r).includes('caret')]),
    [['one', '1', true, false], ['two', '2', false, true], ['three', '3', false, false], ['four', '4', false, false]]);
    assert.equal(rows[1].style.top, '16px');
    assert.equal(rows[0].style.width, '107px', 'the rows leave the scroll bar its width');
    assert.equal(lb.querySelectorAll('[data-role="vscroll"]').length, 1);

    const combo = d.q('[data-win="2304"]');
    assert.equal(combo.querySelector('[data-role="combo"]').textContent, 'pear');
    assert.ok(classes(combo.querySelector('[data-role="combo-button"]')).includes('pushed'), 'pushed while down');
    const dropped = d.q('[data-win="2560"]');
    assert.deepEqual([...dropped.querySelectorAll('[data-role="lb-item"]')].map((r) =>
      [r.textContent, classes(r).includes('selected'), classes(r).includes('caret')]),
    [['apple', false, false], ['pear', true, false]]);
  });
});
