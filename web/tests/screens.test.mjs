// The page on every screen: phones upright and sideways, narrow, wide and
// zoomed windows, each with the terminal's columns and text size for it,
// the game's texts laid out for those columns, and the window's height for
// the terminal where it is short, with the menu's question and options all
// on the screen there; the title screen at the first paint where
// the terminal then shows it; a window turned or resized while a line is
// typed; the system's forced colours; and a browser without JavaScript or
// without WebAssembly.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import * as harness from './harness/index.mjs';

const {
  columns: COLUMNS,
  texts: { TITLE_SCREEN, MENU_HEADLINE, MENU_OPTIONS },
} = harness.gameTexts();
// The least text size, in CSS pixels, wherever it leaves the least
// columns; the least columns; and how much larger zoom makes the text at
// least: at 200 %, 1.8 times its size at 100 %.
const LEAST_FONT = 16;
const LEAST_COLUMNS = 40;
const LEAST_ZOOMED = 0.9;
// Where the window is short (held sideways, zoomed), the least share of
// its height that the terminal's rows take.
const SHORT = 500;
const LEAST_SHARE = 0.75;

harness.withEngine();

// Where everything is, in CSS pixels of the viewport.
function layout() {
  const box = (element) => {
    const { left, right, top, bottom, width, height } = element.getBoundingClientRect();
    return { left, right, top, bottom, width, height };
  };
  const terminal = document.getElementById('terminal');
  const rows = Array.from(document.querySelectorAll('.xterm-rows > div'), (row) => {
    const range = document.createRange();
    range.selectNodeContents(row);
    return { text: row.textContent.replaceAll('\u00a0', ' ').trimEnd(), ...box(range) };
  }).filter((row) => row.text !== '');
  return {
    viewport: { width: innerWidth, height: innerHeight },
    pageWidth: document.documentElement.scrollWidth,
    // Where the page's scroll bar's room begins, where it takes room.
    besideScrollBar: document.documentElement.getBoundingClientRect().right,
    terminal: box(terminal),
    terminalScrollsSideways: terminal.scrollWidth > terminal.clientWidth,
    grid: box(document.querySelector('.xterm-screen')),
    room: box(document.getElementById('screen-box')),
    rowCount: document.querySelectorAll('.xterm-rows > div').length,
    // The terminal's scroll bar, where it is shown.
    scrollBar: Array.from(document.querySelectorAll('.xterm-scrollable-element > .scrollbar.vertical'), (bar) => (getComputedStyle(bar).visibility === 'visible' ? box(bar) : null)).find((bar) => bar?.width > 0) ?? null,
    fontSize: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
    cellWidth: screenGeometry(document.getElementById('screen-box')).cellWidth,
    focusRoom: parseFloat(getComputedStyle(document.getElementById('screen-box')).getPropertyValue('--focus-room')),
    rows,
    coarse: matchMedia('(pointer: coarse)').matches,
    keys: Array.from(document.querySelectorAll('#keys button'), (key) => ({ name: key.getAttribute('aria-label') ?? key.textContent, ...box(key) })),
    hint: box(document.getElementById('turn-hint')),
  };
}

// Each size as a player meets it: phones with touch (upright and sideways,
// and the narrowest), a narrow window, a laptop's at 100 % and 200 % zoom
// and another's at 400 %, a wide screen.
const sizes = [
  { width: 280, height: 653, touch: true, phone: true },
  { width: 320, height: 640, touch: true, phone: true },
  { width: 360, height: 740, touch: true, phone: true },
  { width: 390, height: 844, touch: true, phone: true },
  { width: 740, height: 360, touch: true },
  { width: 844, height: 390, touch: true },
  { width: 600, height: 720 },
  { width: 1280, height: 720 },
  { width: 1280, height: 720, zoom: 2 },
  { width: 1280, height: 800, zoom: 4 },
  { width: 1920, height: 1080 },
];

// A size of the table: its name, its viewport in CSS pixels (zoom shrinks
// it by its factor), and its device pixels to a CSS pixel (a phone has two).
const nameOf = ({ width, height, touch = false, zoom = 1 }) => `${width}×${height}${zoom === 1 ? '' : ` at ${zoom * 100} %`}${touch ? ' with touch' : ''}`;
const viewportOf = ({ width, height, zoom = 1 }) => ({ width: width / zoom, height: height / zoom });
const scaleOf = ({ touch = false, zoom = 1 }) => (touch ? 2 : zoom);

for (const size of sizes) {
  const { touch = false, phone = false, zoom = 1 } = size;
  // Where the engine has no touch, the same size is a window.
  const viewport = viewportOf(size);
  const { options, note } = harness.asEngineCan({ viewport, touch, scale: scaleOf(size), init: [[harness.recordTranscript]] });
  const withTouch = options.touch;
  const name = `${nameOf({ ...size, touch: withTouch })}${zoom === 1 ? note : ''}`;
  const short = viewport.height < SHORT;
  test(`${name}: text of ${LEAST_FONT} px or more (less only where ${LEAST_COLUMNS} columns of it would not fit across) in ${LEAST_COLUMNS} to ${COLUMNS} columns, the menu screen laid out for them, every row whole inside the terminal${short ? `, ${LEAST_SHARE * 100} % of the height for the terminal` : ''}, and nothing scrolls sideways`, zoom === 1 ? {} : harness.skipUnless('scale'), (t) =>
    harness.withGame(t, options, async (page) => {
      const hintAtTitle = (await page.evaluate(layout)).hint.height > 0;
      await harness.playToMenu(page);
      await harness.fitted(page);
      const seen = await page.evaluate(layout);
      assert.ok(seen.pageWidth <= seen.viewport.width, `the page is ${seen.pageWidth} px wide in ${seen.viewport.width}`);
      assert.ok(!seen.terminalScrollsSideways, 'the terminal does not scroll sideways');
      const leastFont = Math.min(LEAST_FONT, Math.floor(seen.room.width / (LEAST_COLUMNS * (seen.cellWidth / seen.fontSize))));
      assert.ok(seen.fontSize >= leastFont, `the text is ${seen.fontSize} px`);
      const columns = Math.round(seen.grid.width / seen.cellWidth);
      assert.ok(columns >= LEAST_COLUMNS && columns <= COLUMNS, `${columns} columns`);
      // The game laid its texts out for the columns: each of its lines is a
      // row of the screen, none wrapped.
      const transcript = harness.shown(await harness.transcriptOf(page), Infinity);
      const screen = seen.rows.map((row) => row.text).join('\n');
      assert.ok(transcript.endsWith(await harness.screenText(page)), `the screen:\n${screen}`);
      assert.ok(seen.rows.some((row) => MENU_OPTIONS.startsWith(row.text.split('　')[0])), 'the menu is on the screen');
      const visible = {
        left: Math.max(0, seen.terminal.left),
        right: Math.min(seen.viewport.width, seen.terminal.right),
        top: Math.max(0, seen.terminal.top),
        bottom: Math.min(seen.viewport.height, seen.terminal.bottom),
      };
      for (const row of seen.rows) {
        const inside = row.left >= visible.left - 0.5 && row.right <= visible.right + 0.5 && row.top >= visible.top - 0.5 && row.bottom <= visible.bottom + 0.5;
        assert.ok(inside, `"${row.text}" at ${row.left}..${row.right} × ${row.top}..${row.bottom}, the terminal's visible box ${JSON.stringify(visible)}`);
      }
      // Centred, in its room and in the window, whatever a scroll bar
      // takes; its last column beside the page's scroll bar; rows fill the
      // height, and where the window is short they take most of it.
      const sides = [seen.terminal.left - seen.room.left, seen.room.right - seen.terminal.right];
      assert.ok(Math.abs(sides[0] - sides[1]) <= 1, `centred: ${sides.join(' px and ')} px at the sides`);
      const inWindow = [seen.terminal.left, seen.viewport.width - seen.terminal.right];
      assert.ok(Math.abs(inWindow[0] - inWindow[1]) <= seen.cellWidth, `centred in the window: ${inWindow.join(' px and ')} px at the sides`);
      assert.ok(seen.grid.right <= seen.besideScrollBar + 0.5, `the last column ends at ${seen.grid.right}, the scroll bar's room begins at ${seen.besideScrollBar}`);
      assert.ok(seen.scrollBar === null || seen.scrollBar.left >= seen.grid.right - 0.5, `the last column ends at ${seen.grid.right}, the terminal's scroll bar begins at ${seen.scrollBar?.left}`);
      const rowHeight = seen.grid.height / seen.rowCount;
      assert.ok(seen.room.bottom - seen.grid.bottom < rowHeight + 2 * seen.focusRoom, `${seen.room.bottom - seen.grid.bottom} px under the last row`);
      if (short) {
        assert.ok(seen.grid.height >= LEAST_SHARE * seen.viewport.height, `the terminal's rows take ${seen.grid.height} px of ${seen.viewport.height}`);
      }
      // The keys of a touch screen: only there, each large enough for a
      // finger, named as what it shows or in a Japanese word for it; the
      // hint that more fits sideways only on a phone held upright, and only
      // until the game has begun.
      assert.equal(seen.coarse, withTouch);
      if (withTouch) {
        assert.deepEqual(
          seen.keys.map((key) => key.name),
          ['1', '2', '3', '4', '5', '6', '7', '0', '1文字消す', 'Enter'],
        );
        for (const key of seen.keys) {
          assert.ok(key.width >= 44 && key.height >= 44, `key ${key.name}: ${key.width}×${key.height} px`);
          assert.ok(key.left >= 0 && key.right <= seen.viewport.width && key.bottom <= seen.viewport.height, `key ${key.name} in view`);
        }
        const enter = seen.keys.find((key) => key.name === 'Enter');
        assert.ok(seen.keys.every((key) => key === enter || key.width < enter.width), 'Enter is the widest key');
      } else {
        assert.ok(seen.keys.every((key) => key.width === 0), 'no keys without touch');
      }
      assert.equal(hintAtTitle, withTouch && phone, 'the hint that more fits sideways, at the title');
      assert.equal(seen.hint.height, 0, 'no hint once the game has begun');
    }));
}

// Where the window is short, the terminal has fewer rows than the menu
// takes, and the game shortens its runs of empty lines to fit: as it waits
// for the number, the question and every option are on the screen, with
// fewer empty rows between them than the menu has, but one at least. Only
// as a phone or zoomed: without the keys of a touch screen, a window of the
// same size may hold the menu as it is.
const QUESTION = MENU_HEADLINE.split('\n')[0];
const QUESTION_GAP = MENU_HEADLINE.split('\n').length - 2;
const OPTIONS = MENU_OPTIONS.trim().split('　');

for (const size of sizes.filter((size) => viewportOf(size).height < SHORT)) {
  const needs = [...(size.touch ? ['touch'] : []), ...(scaleOf(size) === 1 ? [] : ['scale'])];
  const options = { viewport: viewportOf(size), touch: size.touch, scale: scaleOf(size) };
  test(`${nameOf(size)}: the menu's question and its ${OPTIONS.length} options on the screen as the game waits, fewer empty rows between them but one at least`, harness.skipUnless(...needs), (t) =>
    harness.withGame(t, options, async (page) => {
      await harness.playToMenu(page);
      await harness.fitted(page);
      const screen = (await harness.screenText(page)).split('\n');
      const shownNow = `the screen:\n${screen.join('\n')}`;
      const question = screen.indexOf(QUESTION);
      const first = screen.findIndex((row) => row.startsWith(OPTIONS[0]));
      assert.ok(question >= 0 && first > question, `the question, then the options; ${shownNow}`);
      const between = screen.slice(question + 1, first);
      assert.ok(between.every((row) => row === ''), shownNow);
      assert.ok(between.length >= 1 && between.length < QUESTION_GAP, `${between.length} empty rows between; ${shownNow}`);
      for (const option of OPTIONS) {
        assert.ok(screen.slice(first).some((row) => row.includes(option)), `${option}; ${shownNow}`);
      }
    }));
}

// Zoom enlarges the text: on the screen (in device pixels) it is at 200 %
// at least 1.8 times its size at 100 %, and at 400 % (a window as narrow,
// in CSS pixels, as a phone's) larger still.
test('zoom enlarges the text: at 200 % at least 1.8 times its size at 100 %, at 400 % larger still', harness.skipUnless('scale'), async (t) => {
  const sizes = [];
  for (const zoom of [1, 2, 4]) {
    const played = await harness.withGame(t, { viewport: { width: 1280 / zoom, height: 720 / zoom }, scale: zoom }, async (page) => {
      await harness.fitted(page);
      const { fontSize } = await page.evaluate(layout);
      sizes.push(fontSize * zoom);
    });
    if (!played) {
      return;
    }
  }
  console.log(`web page text at 100 %, 200 %, 400 % zoom: ${sizes.join(', ')} device pixels`);
  assert.ok(sizes[1] >= 2 * LEAST_ZOOMED * sizes[0], `200 %: ${sizes[1]} against ${sizes[0]}`);
  assert.ok(sizes[2] > sizes[1], `400 %: ${sizes[2]} against ${sizes[1]} at 200 %`);
});

// Where each line of the title screen is, and its text size: in the page's
// own title screen (#title-screen) as the first frame paints it, noted by
// a script that runs before the page's own, and in the terminal's rows.
function noteFirstFrame() {
  const titleRows = (element) => {
    const rows = [];
    const walk = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
    for (let node = walk.nextNode(); node !== null; node = walk.nextNode()) {
      let at = 0;
      for (const line of node.data.split('\n')) {
        const text = line.replaceAll('\u00a0', ' ').trimEnd();
        if (text !== '') {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + text.length);
          // (Its boxes with a width: an engine may add the line break before.)
          const boxes = Array.from(range.getClientRects()).filter((box) => box.width > 0);
          const left = Math.min(...boxes.map((box) => box.left));
          const top = Math.min(...boxes.map((box) => box.top));
          const width = Math.max(...boxes.map((box) => box.right)) - left;
          const height = Math.max(...boxes.map((box) => box.bottom)) - top;
          rows.push({ text, left, top, width, height });
        }
        at += line.length + 1;
      }
    }
    return rows;
  };
  window.titleRows = titleRows;
  requestAnimationFrame(() => {
    const title = document.getElementById('title-screen');
    window.firstFrame = {
      rows: titleRows(title),
      fontSize: getComputedStyle(title).fontSize,
      hiddenFromScreenReaders: title.getAttribute('aria-hidden') === 'true',
      terminal: document.querySelector('.xterm') !== null,
    };
  });
}

for (const [size, options] of [
  ['1280×720', { viewport: { width: 1280, height: 720 } }],
  ['390×844 with touch', { viewport: { width: 390, height: 844 }, touch: true, scale: 2 }],
  ['320×640 with touch', { viewport: { width: 320, height: 640 }, touch: true, scale: 2 }],
]) {
  const { options: met, note } = harness.asEngineCan({ ...options, init: [[noteFirstFrame]] });
  test(`${size}${note}: the first frame shows the title screen where the terminal then shows it, in the same size, read once`, (t) =>
    harness.withGame(t, met, async (page) => {
      const first = await page.evaluate(() => window.firstFrame);
      assert.equal(first.terminal, false, 'the first frame is painted before the terminal is made');
      assert.deepEqual(first.rows.map((row) => row.text), TITLE_SCREEN.split('\n').filter((line) => line !== ''));
      assert.ok(first.hiddenFromScreenReaders, "screen readers read the terminal's title screen instead");
      const now = await page.evaluate(() => ({
        rows: window.titleRows(document.querySelector('.xterm-rows')),
        fontSize: getComputedStyle(document.querySelector('.xterm-rows')).fontSize,
        titleShown: document.getElementById('title-screen').checkVisibility(),
      }));
      assert.equal(now.titleShown, false, "the page's title screen gives way to the terminal");
      assert.equal(now.fontSize, first.fontSize);
      assert.equal(now.rows.length, first.rows.length);
      now.rows.forEach((row, index) => {
        const was = first.rows[index];
        for (const side of ['left', 'top', 'width', 'height']) {
          assert.ok(Math.abs(row[side] - was[side]) < 0.5, `"${row.text}": ${side} ${row[side]} in the terminal, ${was[side]} at first`);
        }
      });
    }));
}

const phone = harness.asEngineCan({ viewport: { width: 390, height: 844 }, touch: true, scale: 2, init: [[harness.recordTranscript]] });
const UPRIGHT = { width: 390, height: 844 };
const SIDEWAYS = { width: 844, height: 390 };

// Turns the phone (resizes the window) and waits until the terminal has its
// new size; returns the screen then.
async function turned(page, size) {
  await page.resize(size);
  await page.waitFor((wanted) => innerWidth === wanted, size.width, 5000);
  await harness.fitted(page);
  return harness.screenText(page);
}

const columnsNow = (page) => page.evaluate(() => screenGeometry(document.getElementById('screen-box')).columns);

test('the hint to turn a phone held upright goes once it is turned, for good', harness.skipUnless('touch'), (t) =>
  harness.withGame(t, phone.options, async (page) => {
    const hinted = () => page.evaluate(() => document.getElementById('turn-hint').checkVisibility());
    assert.ok(await hinted(), 'the hint, upright');
    await turned(page, SIDEWAYS);
    assert.ok(!(await hinted()), 'no hint, sideways');
    await turned(page, UPRIGHT);
    assert.ok(!(await hinted()), 'no hint, upright again');
  }));

test(`turning a phone while a line is typed keeps every line and the line being typed${phone.note}`, (t) =>
  harness.withGame(t, phone.options, async (page) => {
    await harness.playToMenu(page);
    await harness.untilRowsChange(page, () => page.type('12'));
    await harness.fitted(page);
    const upright = await harness.screenText(page);
    assert.ok(upright.endsWith('\n12'), 'the typed line is on the screen');

    const sideways = await turned(page, SIDEWAYS);
    // Fewer rows: the last ones, with the line being typed.
    assert.ok(upright.endsWith(sideways), `sideways:\n${sideways}`);
    assert.ok(sideways.split('\n').length < upright.split('\n').length);
    assert.equal(await turned(page, UPRIGHT), upright);

    // The line is still the line editor's: Backspace takes back the 2, and
    // Enter hands over the 1.
    await page.press('Backspace');
    const before = await harness.state(page);
    await page.press('Enter');
    await harness.settle(page, before);
    assert.ok((await harness.screenText(page)).includes('\n1\n'));
  }));

test(`turning a phone lays the next text out for the new width, and what is on the screen stays whole, wrapped anew where it no longer fits${phone.note}`, (t) =>
  harness.withGame(t, phone.options, async (page) => {
    await harness.playToMenu(page);
    const uprightColumns = await columnsNow(page);
    for (const size of [SIDEWAYS, UPRIGHT]) {
      const screen = await turned(page, size);
      const columns = await columnsNow(page);
      const transcript = await harness.transcriptOf(page);
      assert.ok(harness.letters(transcript).endsWith(harness.letters(screen)), `nothing lost:\n${screen}`);
      for (const row of screen.split('\n')) {
        assert.ok(harness.cellsOf(row) <= columns, `"${row}" in ${columns} columns`);
      }
      // The answer and the menu again, laid out for the terminal as it is
      // now: each line a row, as wide as the new width allows.
      await harness.enterLine(page, '4');
      const next = harness.shown((await harness.transcriptOf(page)).slice(transcript.length + '4\n'.length), Infinity);
      const now = await harness.screenText(page);
      // (Sideways, the screen holds only its last rows.)
      assert.ok(now.endsWith(next) || (next.endsWith(now) && now.includes(next.split('\n').at(-1))), `the next text:\n${next}\nthe screen:\n${now}`);
      const widest = Math.max(...next.split('\n').map(harness.cellsOf));
      assert.ok(widest <= columns && (size === UPRIGHT || widest > uprightColumns), `the next text ${widest} columns wide in ${columns}`);
    }
  }));

// The terminal's box, and a screenshot's pixels in it.
async function terminalPixels(page, folder, name) {
  const grid = await page.evaluate(() => {
    const { left, top, width, height } = document.querySelector('.xterm-screen').getBoundingClientRect();
    return { left, top, width, height, scale: devicePixelRatio };
  });
  const path = join(folder, `${name}.png`);
  await page.screenshot(path);
  const png = harness.readPng(path);
  const colours = new Map();
  const scale = png.width / (await page.evaluate(() => innerWidth));
  for (let y = Math.ceil(grid.top * scale); y < Math.floor((grid.top + grid.height) * scale); ++y) {
    for (let x = Math.ceil(grid.left * scale); x < Math.floor((grid.left + grid.width) * scale); ++x) {
      const colour = png.pixel(x, y).join(',');
      colours.set(colour, (colours.get(colour) ?? 0) + 1);
    }
  }
  return colours;
}

// A system colour as the engine resolves it, as "r,g,b".
function systemColour(name) {
  const probe = document.createElement('div');
  probe.style.color = name;
  document.body.append(probe);
  const colour = getComputedStyle(probe).color.match(/\d+/g).slice(0, 3).join(',');
  probe.remove();
  return colour;
}

test('with forced colours, exactly one layer of text shows, in the system colours: at the title, page 3 and the end', harness.skipUnless('forcedColors'), (t) =>
  harness.withGame(t, { viewport: { width: 1000, height: 700 }, forcedColors: true }, async (page) => {
    const folder = mkdtempSync(join(tmpdir(), 'varneshika-colours-'));
    try {
      assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches));
      const text = await page.evaluate(systemColour, 'CanvasText');
      const canvas = await page.evaluate(systemColour, 'Canvas');
      const points = [
        ['the title', async () => {}],
        ['page 3', async () => harness.enterLine(page).then(() => harness.enterLine(page)).then(() => harness.enterLine(page))],
        ['the end', async () => {
          const before = await harness.state(page);
          await page.press('Control+D');
          await harness.settle(page, before);
        }],
      ];
      for (const [point, reach] of points) {
        await reach();
        const drawn = await terminalPixels(page, folder, `${point}-drawn`);
        assert.ok(drawn.has(text), `${point}: text in ${text} (CanvasText) among ${[...drawn.keys()].slice(0, 8).join(' ')}`);
        // The rows the terminal draws taken away, nothing is left but the
        // system's background: no second layer of text under or over them.
        await page.evaluate(() => (document.querySelector('.xterm-rows').style.visibility = 'hidden'));
        const under = await terminalPixels(page, folder, `${point}-under`);
        await page.evaluate(() => (document.querySelector('.xterm-rows').style.visibility = ''));
        assert.deepEqual([...under.keys()], [canvas], `${point}: under the drawn rows`);
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }));

for (const viewport of [
  { width: 1280, height: 720 },
  { width: 320, height: 640 },
]) {
  test(`without JavaScript (${viewport.width}×${viewport.height}), the page shows the title screen at the top and says the game needs JavaScript`, (t) =>
    harness.withGame(t, { viewport, javaScript: false }, async (page) => {
      const seen = await page.evaluate(() => {
        const title = document.getElementById('title-screen');
        const { top, left, right, height } = title?.getBoundingClientRect() ?? {};
        const note = title?.nextElementSibling;
        return {
          title: title?.textContent,
          top,
          left,
          right,
          height,
          wide: document.documentElement.scrollWidth,
          width: innerWidth,
          note: note?.textContent,
          noteShown: note !== null && note.getBoundingClientRect().height > 0,
          ran: document.body.dataset.state,
        };
      });
      assert.equal(seen.ran, 'loading', 'no script ran');
      assert.equal(seen.title, TITLE_SCREEN.trimEnd());
      assert.ok(seen.height > 0 && seen.top < 40, `the title screen at the top: ${seen.top} px`);
      assert.ok(seen.left >= 0 && seen.right <= seen.width && seen.wide <= seen.width, `the title screen whole: ${seen.left}..${seen.right} of ${seen.width}`);
      assert.ok(seen.noteShown && seen.note.includes('JavaScript'), `the note: ${seen.note}`);
    }));
}

// A browser without WebAssembly (turned off, or too old).
function withoutWebAssembly() {
  delete window.WebAssembly;
}

test('without WebAssembly, the title screen stays, with a line in Japanese that says the game cannot run and what to try in the place of its prompt, at its size', (t) =>
  harness.withGame(t, { starts: false, init: [[withoutWebAssembly]] }, async (page) => {
    await page.waitFor(() => document.getElementById('title-screen').classList.contains('cannot-run'), null, 5000);
    const seen = await page.evaluate(() => {
      const title = document.getElementById('title-screen');
      const text = title.firstChild;
      const line = document.createRange();
      line.setStart(text, text.data.lastIndexOf('\n') + 1);
      line.setEnd(text, text.data.length);
      return {
        title: title.textContent,
        titleShown: title.checkVisibility(),
        read: title.getAttribute('aria-hidden') !== 'true',
        top: line.getClientRects()[0].top,
        titleBottom: title.getBoundingClientRect().bottom,
        height: innerHeight,
        terminal: document.querySelector('.xterm') !== null,
        keys: document.getElementById('keys').checkVisibility(),
      };
    });
    const lines = TITLE_SCREEN.trimEnd().split('\n');
    const line = seen.title.split('\n').at(-1);
    assert.equal(seen.title, [...lines.slice(0, -1), line].join('\n'), 'the title screen, its prompt given way');
    assert.ok(seen.titleShown && seen.read, 'the title screen, shown and read');
    assert.equal(seen.terminal, false);
    assert.equal(seen.keys, false, 'no keys for a game that cannot run');
    assert.match(line, /^このブラウザーではゲームを動かせません/);
    assert.match(line, /WebAssembly/);
    assert.doesNotMatch(line, /Error|undefined/);
    assert.ok(seen.top < seen.height / 2 && seen.titleBottom <= seen.height, `the line at ${seen.top} px, the title screen's end at ${seen.titleBottom} px, of ${seen.height}`);
  }));

test('the page names itself to search engines and tabs, with no request: a description, a theme colour and an icon of its own', (t) =>
  harness.withGame(t, {}, async (page) => {
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name="description"]')?.content,
      theme: document.querySelector('meta[name="theme-color"]')?.content,
      icon: document.querySelector('link[rel="icon"]')?.href,
    }));
    assert.ok(head.description?.length > 20, `description: ${head.description}`);
    assert.match(head.theme ?? '', /^#[0-9a-f]{6}$/i);
    assert.match(head.icon ?? '', /^data:image\/svg\+xml,/);
  }));
