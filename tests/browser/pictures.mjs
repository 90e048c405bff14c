// pictures.mjs: the README's pictures of the device, taken from the real page
// in Chromium, and pictures.json beside them: what each picture shows, as
// the device described its screen at the moment of the shot (the windows'
// classes, texts and rectangles, a menu's items, the taskbar, the tray
// icons). Run as a program (node tests/browser/pictures.mjs BUILD_DIR
// OUT_DIR; scripts/pictures does, into docs/) or through makePictures()
// (the browser test, which holds the result against docs/).
//
// So that a picture comes out the same every time, each device starts with
// --no-startup and its tick count held, runs fixed programs started one
// after the other, and reports fixed memory and storage figures; the page
// draws at zoom 1 with two picture pixels to a device pixel and a steady
// text caret. The taskbar's clock alone shows the host's time of day.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { api, findWindow, launchBrowser, pageAt, shootScreen, startDevice, waitScreen, walkWindows } from './helpers.mjs';

// The pictures, in the order the README shows them, and what each shows.
export const PICTURES = {
  'profiles.png': "Korvo's tray menu on a Pocket PC, a Palm-size PC and a Handheld PC",
  'korvo-menu-device.png': "Korvo's tray menu on a Pocket PC",
  'korvo-system-info.png': 'システム情報 on a Pocket PC',
  'korvo-processes.png': 'プロセス情報 on a Pocket PC',
  'korvo-version.png': 'バージョン情報 on a Pocket PC',
  'korvo-file-chooser.png': "新しいﾌﾟﾛｾｽ's file chooser on a Pocket PC",
  'picker-folder-chooser.png': "the picker's folder chooser on a Pocket PC",
  'drawpad.png': 'お絵かき, the drawing pad, with a few strokes on a Pocket PC',
};
export const LAYOUT_FILE = 'pictures.json';

const SCALE = 2;
const PROFILES = [['ppc', 'Pocket PC'], ['pspc', 'Palm-size PC'], ['hpc', 'Handheld PC']];
const KORVO_TIP = 'タルヴィナ';
const PICKER_TIP = 'ピッカー';
const TICKS = 5025000;   // 1 h 23 min 45 s since reset
const MB = 1024 * 1024;
const FIGURES = { program_total: 32 * MB, program_free: 19 * MB, store_total: 32 * MB, store_free: 27 * MB };

const visible = (s, pred) => findWindow(s, (w) => w.visible && pred(w));
const openMenu = (s) => visible(s, (w) => w.class === '#32768' && w.state && w.state.items.length > 0);
const titled = (title) => (s) => visible(s, (w) => w.title === title && !w.class.startsWith('#'));

// What a picture of this screen shows: the visible windows topmost first
// ([class, text, rectangle], a menu's items after), the taskbar's parts, the
// tray icons and the input panel. The rows of lists and trees are left out:
// a folder's entries come in the order of the host's file system.
export function layoutOf(screen) {
  const windows = [];
  for (const { w, ancestors } of walkWindows(screen.windows)) {
    if (!w.visible || !ancestors.every((a) => a.visible)) continue;
    const row = [w.class, w.title, w.rect];
    if (w.class === '#32768' && w.state) row.push(w.state.items.map((i) => (i.separator ? '-' : i.text)));
    windows.push(row);
  }
  const { start, buttons, title, ok } = screen.taskbar;
  return {
    profile: screen.profile, width: screen.width, height: screen.height,
    taskbar: { start, buttons: buttons.map((b) => [b.title, b.rect, b.active]), title, ok },
    tray: screen.tray.map((t) => [t.tip, t.rect]),
    sip: screen.sip.on ? screen.sip.rect : null,
    windows,
  };
}

// A device of the profile with Korvo, hello.exe and notes.exe (in the order
// the Wine test starts them, so that both menus list the same), and a page on
// it. Answers {device, shoot(pred, what), close()}.
async function session(browser, buildDir, profile) {
  const device = await startDevice(buildDir, profile, 30000, ['--no-startup']);
  let context = null;
  try {
    await api(device, 'POST', '/api/ticks', { hold: true, set: TICKS });
    await api(device, 'POST', '/api/memory', FIGURES);
    const started = [
      ['Korvo.exe', (s) => s.tray.some((t) => t.tip === KORVO_TIP)],
      ['hello.exe', (s) => visible(s, (w) => w.class === 'HelloSample')],
      ['notes.exe', (s) => visible(s, (w) => w.class === 'NotesSample')],
    ];
    for (const [program, up] of started) {
      await api(device, 'POST', '/api/launch', { path: `\\Windows\\${program}` });
      await waitScreen(device, up, program);
    }
    context = await browser.newContext({ viewport: { width: 1400, height: 900 }, deviceScaleFactor: SCALE });
    await context.addInitScript(() => localStorage.setItem('ce.zoom', '1'));
    const page = await context.newPage();
    await page.goto(device.url);
    await page.waitForSelector('#screen[data-version]');
    await page.addStyleTag({ content: '.caret { animation: none !important; }' });
    return {
      device,
      // Waits until pred holds on the device and the page shows it (and,
      // where given, until the window `painted.hwnd`'s canvas on the page
      // has painted every one of `painted.points`): the picture and its layout.
      async shoot(pred, what, painted) {
        const screen = await waitScreen(device, pred, what);
        await pageAt(page, screen);
        if (painted) {
          await page.waitForFunction(({ hwnd, points }) => {
            const c = document.querySelector(`canvas.surface[data-hwnd="${hwnd}"]`);
            if (!c) return false;
            const g = c.getContext('2d');
            return points.every(([x, y]) => {
              const d = g.getImageData(x, y, 1, 1).data;
              return d[0] !== 255 || d[1] !== 255 || d[2] !== 255;
            });
          }, painted, { timeout: 15000 });
        }
        return { png: await shootScreen(page), screens: [layoutOf(screen)] };
      },
      async close() {
        await context.close();
        await device.stop();
      },
    };
  } catch (e) {
    if (context) await context.close().catch(() => {});
    await device.stop();
    throw e;
  }
}

const press = (s, text) => api(s.device, 'POST', '/api/press', { text });
const key = (s, name) => api(s.device, 'POST', '/api/key', { key: name });

async function korvoMenu(s) {
  const icon = (await api(s.device, 'GET', '/api/screen')).tray.find((t) => t.tip === KORVO_TIP);
  await api(s.device, 'POST', '/api/tray-tap', { index: icon.index });
  await waitScreen(s.device, openMenu, "Korvo's menu");
}

async function choose(s, item) {
  await press(s, item);
  await waitScreen(s.device, (x) => !openMenu(x), 'the menu closed');
}

// A dialog from Korvo's menu, shot, then closed with its OK (Done).
async function korvoDialog(s, item, title) {
  await korvoMenu(s);
  await choose(s, item);
  const shot = await s.shoot(titled(title), title);
  await press(s, 'OK');
  await waitScreen(s.device, (x) => !titled(title)(x), `${title} closed`);
  return shot;
}

// Selects the tree's row `text` and opens it (Right).
async function openRow(s, tree, text) {
  await press(s, text);
  await key(s, 'Right');
  await waitScreen(s.device, (x) => tree(x)?.state.items.some((i) => i.text === text && i.selected && i.expanded),
    `${text} open`);
}

// The file chooser of 新しいﾌﾟﾛｾｽ: \Windows selected in the tree, Korvo.exe
// tapped in its files, its path in the field.
async function fileChooser(s) {
  const dialog = titled('ファイル選択');
  await korvoMenu(s);
  await choose(s, '新しいﾌﾟﾛｾｽ(&N)');
  await waitScreen(s.device, (x) => dialog(x) && visible(x, (w) => w.class === 'SysTreeView32'), 'the file chooser');
  await press(s, 'Windows');
  await waitScreen(s.device, (x) => visible(x, (w) => w.class === 'SysListView32' &&
    w.state.items.some((i) => i.text === 'Korvo.exe')), 'the files of \\Windows');
  await press(s, 'Korvo.exe');
  const shot = await s.shoot(titled('\\Windows\\Korvo.exe'), 'the path of Korvo.exe');
  await key(s, 'Escape');
  await waitScreen(s.device, (x) => !dialog(x), 'the file chooser closed');
  return shot;
}

// picker.exe started, a right tap on its icon, フォルダを選ぶ..., the root opened
// and My Documents selected.
async function folderChooser(s) {
  await api(s.device, 'POST', '/api/launch', { path: '\\Windows\\picker.exe' });
  const screen = await waitScreen(s.device, (x) => x.tray.some((t) => t.tip === PICKER_TIP) &&
    visible(x, (w) => w.class === 'PickerWClass'), 'the picker and its icon');
  const icon = screen.tray.find((t) => t.tip === PICKER_TIP);
  await api(s.device, 'POST', '/api/tray-tap', { index: icon.index, right: true });
  await waitScreen(s.device, openMenu, "the picker's menu");
  await choose(s, 'フォルダを選ぶ...');
  const tree = (x) => titled('フォルダ選択')(x) && visible(x, (w) => w.class === 'SysTreeView32');
  await waitScreen(s.device, tree, 'the folder chooser');
  await openRow(s, tree, 'ﾏｲ ﾊﾟｰﾑｻｲｽﾞPC');
  await press(s, 'My Documents');
  return s.shoot((x) => tree(x) && tree(x).state.items.some((i) => i.text === 'My Documents' && i.selected),
    'My Documents selected');
}

// drawpad.exe started and a house drawn on it with the pen, stroke by
// stroke (the folder chooser before it closed first).
async function drawPad(s) {
  await key(s, 'Escape');
  await waitScreen(s.device, (x) => !titled('フォルダ選択')(x), 'the folder chooser closed');
  await api(s.device, 'POST', '/api/launch', { path: '\\Windows\\drawpad.exe' });
  const pad = (x) => visible(x, (w) => w.class === 'DrawPadSample');
  const screen = await waitScreen(s.device, pad, 'the drawing pad');
  const { hwnd, rect: [left, top] } = pad(screen);
  const strokes = [[60, 150, 180, 150], [180, 150, 180, 260], [180, 260, 60, 260], [60, 260, 60, 150],
    [45, 165, 120, 85], [120, 85, 195, 165], [100, 260, 100, 205], [100, 205, 135, 205], [135, 205, 135, 260]];
  for (const [x0, y0, x1, y1] of strokes) {
    await api(s.device, 'POST', '/api/tap', { x: left + x0, y: top + y0, toX: left + x1, toY: top + y1 });
  }
  const ends = strokes.map(([x0, y0, x1, y1]) => [(x0 + x1) >> 1, (y0 + y1) >> 1]);
  return s.shoot(pad, 'the drawing pad', { hwnd, points: ends });
}

// Every picture of one profile's device: its tray menu, and on the Pocket PC
// the rest. Answers {menu, pictures: {file: shot}}.
async function profilePictures(browser, buildDir, profile) {
  const s = await session(browser, buildDir, profile);
  try {
    await korvoMenu(s);
    const menu = await s.shoot(openMenu, "Korvo's menu");
    if (profile !== 'ppc') return { menu, pictures: {} };
    await key(s, 'Escape');
    await waitScreen(s.device, (x) => !openMenu(x), 'the menu closed');
    return {
      menu,
      pictures: {
        'korvo-menu-device.png': menu,
        'korvo-system-info.png': await korvoDialog(s, 'システム情報(&S)', 'システム情報'),
        'korvo-processes.png': await korvoDialog(s, 'プロセス情報(&P)', 'ﾌﾟﾛｾｽ情報'),
        'korvo-version.png': await korvoDialog(s, 'バージョン情報(&V)', 'ﾊﾞｰｼﾞｮﾝ情報'),
        'korvo-file-chooser.png': await fileChooser(s),
        'picker-folder-chooser.png': await folderChooser(s),
        'drawpad.png': await drawPad(s),
      },
    };
  } finally {
    await s.close();
  }
}

// The menus side by side, bottoms aligned, each named under it: a picture of
// a small page that holds them at their own size. Every size in it is set,
// so that the picture's size does not follow the host's fonts.
async function sideBySide(browser, menus) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 600 }, deviceScaleFactor: SCALE });
  try {
    const page = await context.newPage();
    await page.setContent(`<!doctype html><html><head><meta charset="utf-8"><style>
      body { margin: 0; background: #fff; }
      #all { display: inline-flex; align-items: flex-end; gap: 24px; padding: 12px 12px 4px; }
      figure { margin: 0; }
      img { display: block; image-rendering: pixelated; }
      figcaption { height: 24px; line-height: 24px; overflow: hidden; white-space: nowrap; text-align: center;
                   font: 13px sans-serif; color: #222; }
    </style></head><body><div id="all"></div></body></html>`);
    const shots = menus.map(({ png, screens: [screen] }, i) => ({
      src: `data:image/png;base64,${png.toString('base64')}`, width: screen.width, height: screen.height,
      caption: `${PROFILES[i][1]} (${screen.profile}), ${screen.width} × ${screen.height}`,
    }));
    const at = await page.evaluate(async ({ shots, scale }) => {
      const all = document.getElementById('all');
      for (const { src, width, height, caption } of shots) {
        const figure = document.createElement('figure');
        figure.style.width = `${width}px`;
        const img = Object.assign(document.createElement('img'), { src, width, height });
        const text = document.createElement('figcaption');
        text.textContent = caption;
        figure.append(img, text);
        all.append(figure);
      }
      await Promise.all([...document.images].map((i) => i.decode()));
      const box = all.getBoundingClientRect();
      return [...document.images].map((i) => {
        const r = i.getBoundingClientRect();
        return [(r.left - box.left) * scale, (r.top - box.top) * scale];
      });
    }, { shots, scale: SCALE });
    const png = await page.locator('#all').screenshot();
    return { png, screens: menus.map(({ screens: [screen] }, i) => ({ at: at[i], ...screen })) };
  } finally {
    await context.close();
  }
}

// The layouts as JSON with a line per window, so that a change of the screen
// shows as a few lines in a diff.
function layoutJson(layouts) {
  const list = (items, indent, line) => items.map((x, i) => `${indent}${line(x)}${i < items.length - 1 ? ',' : ''}`);
  return ['{', ...list(Object.entries(layouts), '  ', ([file, screens]) => [
    `${JSON.stringify(file)}: [`,
    ...list(screens, '    ', ({ windows, ...head }) => [
      `{${JSON.stringify(head).slice(1, -1)}, "windows": [`,
      ...list(windows, '      ', (w) => JSON.stringify(w)),
      '    ]}'].join('\n')),
    '  ]'].join('\n')), '}', ''].join('\n');
}

// Makes every picture and pictures.json in outDir; answers the layouts
// ({file: [screen layout, ...]}, as pictures.json holds them).
export async function makePictures(browser, buildDir, outDir) {
  const made = await Promise.allSettled(PROFILES.map(([profile]) => profilePictures(browser, buildDir, profile)));
  const failed = made.find((r) => r.status === 'rejected');
  if (failed) throw failed.reason;
  const [ppc] = made.map((r) => r.value);
  const shots = { 'profiles.png': await sideBySide(browser, made.map((r) => r.value.menu)), ...ppc.pictures };
  const layouts = {};
  mkdirSync(outDir, { recursive: true });
  for (const file of Object.keys(PICTURES)) {
    writeFileSync(path.join(outDir, file), shots[file].png);
    layouts[file] = shots[file].screens;
  }
  writeFileSync(path.join(outDir, LAYOUT_FILE), layoutJson(layouts));
  return layouts;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [buildDir, outDir] = process.argv.slice(2);
  if (!buildDir || !outDir) throw new Error('usage: node pictures.mjs BUILD_DIR OUT_DIR');
  const browser = await launchBrowser();
  try {
    await makePictures(browser, buildDir, outDir);
  } finally {
    await browser.close();
  }
}
