// The page on every screen: phones upright and sideways, narrow, wide and
// zoomed windows, each with the terminal's columns and text size for it,
// the game's texts laid out for those columns, and the window's height for
// the terminal where it is short, with every line of every page seen as the
// game waits and the menu's question and options all on the screen there;
// the title screen at the first paint where the terminal then shows it; a
// window turned or resized at the menu or while a line is typed, laid out
// again by the game; the page's own Japanese broken between phrases; the
// system's forced colours; and a browser without JavaScript or without
// WebAssembly.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import * as harness from './harness/index.mjs';

const { gameTexts } = harness;

const {
  columns: COLUMNS,
  texts: { TITLE_SCREEN, SEPARATOR_LINE, MENU_HEADLINE, MENU_OPTIONS },
} = harness.gameTexts();
// The least text size, in CSS pixels, wherever it leaves the least
// columns, and the least columns.
const LEAST_FONT = 14;
const LEAST_COLUMNS = 40;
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
  { width: 568, height: 320, touch: true },
  { width: 667, height: 375, touch: true },
  { width: 740, height: 360, touch: true },
  { width: 844, height: 390, touch: true },
  { width: 600, height: 720 },
  { width: 1280, height: 720 },
  { width: 1280, height: 720, zoom: 2 },
  { width: 1280, height: 720, zoom: 3 },
  { width: 1280, height: 720, zoom: 4 },
  { width: 1920, height: 1080 },
];

// A size of the table: its name, its viewport in CSS pixels (zoom shrinks
// it by its factor), and its device pixels to a CSS pixel (a phone has two).
const nameOf = ({ width, height, touch = false, zoom = 1 }) => `${width}×${height}${zoom === 1 ? '' : ` at ${zoom * 100} %`}${touch ? ' with touch' : ''}`;
const viewportOf = ({ width, height, zoom = 1 }) => ({ width: Math.round(width / zoom), height: Math.round(height / zoom) });
const scaleOf = ({ touch = false, zoom = 1 }) => (touch ? 2 : zoom);

for (const size of sizes) {
  const { touch = false, phone = false, zoom = 1 } = size;
  // Where the engine has no touch, the same size is a window.
  const viewport = viewportOf(size);
  const { options, note } = harness.asEngineCan({ viewport, touch, scale: scaleOf(size), init: [[harness.recordTranscript]] });
  const withTouch = options.touch;
  const name = `${nameOf({ ...size, touch: withTouch })}${zoom === 1 ? note : ''}`;
  const short = viewport.height < SHORT;
  test(`${name}: text of ${zoom === 1 ? `${LEAST_FONT} px or more (less only where ${LEAST_COLUMNS} columns of it would not fit across)` : 'no less than at 100 % on the screen'} in ${LEAST_COLUMNS} to ${COLUMNS} columns, the menu screen laid out for them, every row whole inside the terminal${short ? `, ${LEAST_SHARE * 100} % of the height for the terminal` : ''}, and nothing scrolls sideways`, zoom === 1 ? {} : harness.skipUnless('scale'), (t) =>
    harness.withGame(t, options, async (page) => {
      const hintAtTitle = (await page.evaluate(layout)).hint.height > 0;
      await harness.playToMenu(page);
      await harness.fitted(page);
      const seen = await page.evaluate(layout);
      assert.ok(seen.pageWidth <= seen.viewport.width, `the page is ${seen.pageWidth} px wide in ${seen.viewport.width}`);
      assert.ok(!seen.terminalScrollsSideways, 'the terminal does not scroll sideways');
      // (Zoomed, the text is at least as large on the screen as at 100 %:
      // the zoom test.)
      const leastFont = zoom === 1 ? Math.min(LEAST_FONT, Math.floor(seen.room.width / (LEAST_COLUMNS * (seen.cellWidth / seen.fontSize)))) : 1;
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

// Where the window is short, the terminal may have fewer rows than the
// menu takes, and the game shortens its runs of empty lines to fit: as it
// waits for the number, the question and every option are on the screen,
// with as many empty rows between them as the menu has or fewer, but one at
// least.
const QUESTION = MENU_HEADLINE.split('\n')[0];
const QUESTION_GAP = MENU_HEADLINE.split('\n').length - 2;
const OPTIONS = MENU_OPTIONS.trim().split('　');

for (const size of sizes.filter((size) => viewportOf(size).height < SHORT)) {
  const needs = [...(size.touch ? ['touch'] : []), ...(scaleOf(size) === 1 ? [] : ['scale'])];
  const options = { viewport: viewportOf(size), touch: size.touch, scale: scaleOf(size) };
  test(`${nameOf(size)}: the menu's question and its ${OPTIONS.length} options on the screen as the game waits, its empty rows between them fewer where the rows are short, but one at least`, harness.skipUnless(...needs), (t) =>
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
      assert.ok(between.length >= 1 && between.length <= QUESTION_GAP, `${between.length} empty rows between; ${shownNow}`);
      for (const option of OPTIONS) {
        assert.ok(screen.slice(first).some((row) => row.includes(option)), `${option}; ${shownNow}`);
      }
    }));
}

// Zoom never makes the text smaller on the screen (in device pixels) than
// it is at 100 %, though the rows then chosen for the tallest text may make
// it less than 100 % times the zoom.
test('zoomed to 200 %, 300 % and 400 %, the text is never smaller on the screen than at 100 %', harness.skipUnless('scale'), async (t) => {
  const sizes = [];
  for (const zoom of [1, 2, 3, 4]) {
    const played = await harness.withGame(t, { viewport: viewportOf({ width: 1280, height: 720, zoom }), scale: zoom }, async (page) => {
      await harness.fitted(page);
      const { fontSize } = await page.evaluate(layout);
      sizes.push(fontSize * zoom);
    });
    if (!played) {
      return;
    }
  }
  console.log(`web page text at 100 %, 200 %, 300 %, 400 % zoom: ${sizes.join(', ')} device pixels`);
  for (const size of sizes.slice(1)) {
    assert.ok(size >= sizes[0], `${sizes.join(', ')}`);
  }
});

// Where the window is short (phones held sideways, zoomed windows), every
// line of every page is seen as the game waits: the texts since the last
// line are on the screen from their first row to their last, or, where
// even the least text size cannot hold them, from their first row with a
// mark that more follows, and the next Enter shows the rest without going
// to the game.
const FIRST_AND_LAST = [
  { width: 667, height: 375, touch: true },
  { width: 568, height: 320, touch: true },
  { width: 1280, height: 720, zoom: 2 },
  { width: 1280, height: 720, zoom: 3 },
  { width: 1280, height: 720, zoom: 4 },
];
// The rows of the texts since the last line, as the game laid them out,
// the first and the last that are not empty; whether the page marks that
// more follows; and the screen.
async function sinceLastLine(page) {
  const since = await page.evaluate(() => window.transcript.slice(window.shownSince).join(''));
  const rows = harness.shown(since, Infinity).split('\n').filter((row) => row !== '');
  const more = await page.evaluate(() => !document.getElementById('more').hidden);
  return { first: rows[0], last: rows.at(-1), more, screen: await harness.screenText(page) };
}
for (const size of FIRST_AND_LAST) {
  const needs = [...(size.touch ? ['touch'] : []), ...(scaleOf(size) === 1 ? [] : ['scale'])];
  const options = { viewport: viewportOf(size), touch: size.touch, scale: scaleOf(size), init: [[harness.recordTranscript]] };
  test(`${nameOf(size)}: every page's first and last lines are seen before it is turned, with a mark where more follows, which the next Enter shows`, harness.skipUnless(...needs), (t) =>
    harness.withGame(t, options, async (page) => {
      await harness.fitted(page);
      let marked = 0;
      for (let wait = 0; wait <= gameTexts().texts.PROLOGUE_PAGES.length; ++wait) {
        const seen = await sinceLastLine(page);
        const rows = seen.screen.split('\n');
        assert.ok(rows.includes(seen.first), `wait ${wait}: its first row "${seen.first}" on the screen:\n${seen.screen}`);
        if (seen.more) {
          marked += 1;
          assert.equal(rows.find((row) => row !== ''), seen.first, `wait ${wait}: shown from its first row`);
          const reads = await page.evaluate(() => window.reads);
          await harness.untilRowsChange(page, () => page.press('Enter'));
          const rest = await harness.screenText(page);
          assert.ok(rest.split('\n').includes(seen.last), `wait ${wait}: its last row "${seen.last}" after Enter:\n${rest}`);
          assert.equal(await page.evaluate(() => window.reads), reads, `wait ${wait}: that Enter went to no read`);
          assert.ok(await page.evaluate(() => document.getElementById('more').hidden), 'the mark goes');
        } else {
          assert.ok(rows.includes(seen.last), `wait ${wait}: its last row "${seen.last}" on the screen:\n${seen.screen}`);
        }
        await harness.enterLine(page);
      }
      console.log(`web page at ${nameOf(size)} in ${harness.ENGINE}: ${marked} waits with more to show`);
    }));
}

// A line that turns two pages at once (a key and Enter) brings more rows
// than a short screen has: they are shown from their first row, with the
// mark that more follows, and the next Enter, or a tap, shows the rest and
// goes to no read; the one after turns the page.
for (const [how, showRest] of [
  ['Enter', (page) => page.press('Enter')],
  ['a tap', async (page) => {
    const { x, y } = await harness.centreOf(page, '#terminal');
    await page.tap(x, y);
  }],
]) {
  test(`568×320 with touch: two pages that one line turns are shown from their first row with a mark that more follows, which ${how} shows, going to no read`, harness.skipUnless('touch'), (t) =>
    harness.withGame(t, { viewport: { width: 568, height: 320 }, touch: true, scale: 2, init: [[harness.recordTranscript]] }, async (page) => {
      await harness.enterLine(page, 'a');
      const seen = await sinceLastLine(page);
      assert.ok(seen.more, `the mark that more follows:\n${seen.screen}`);
      assert.equal(seen.screen.split('\n').find((row) => row !== ''), seen.first, 'from the first row');
      assert.ok(!seen.screen.split('\n').includes(seen.last), 'the last row not yet');
      const reads = await page.evaluate(() => window.reads);
      await harness.untilRowsChange(page, () => showRest(page));
      const rest = await harness.screenText(page);
      assert.ok(rest.split('\n').includes(seen.last), `the rest:\n${rest}`);
      assert.equal(await page.evaluate(() => window.reads), reads, 'no read');
      assert.ok(await page.evaluate(() => document.getElementById('more').hidden), 'the mark goes');
      await harness.enterLine(page);
      assert.ok((await sinceLastLine(page)).screen.endsWith(harness.shown(await page.evaluate(() => window.transcript.slice(window.shownSince).join('')), Infinity)), 'the next page');
    }));
}

// Where each line of the title screen is, and its text size: in the page's
// own title screen (#title-screen) as the first frame paints it, noted by
// a script that runs before the page's own, and in the terminal's rows.
function noteFirstFrame() {
  const titleRows = (element) => {
    const rows = [];
    // (Not the text of a <noscript>, which a page that runs scripts does
    // not show.)
    const walk = document.createTreeWalker(element, NodeFilter.SHOW_TEXT, (node) => (node.parentElement.closest('noscript') ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT));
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

// The texts since the last line as the game laid them out last (the
// transcript, where the texts shown again took their place), as rows.
const sinceRows = async (page, typed = '') => harness.shown((await page.evaluate(() => window.transcript.slice(window.shownSince).join(''))) + typed, Infinity);

test(`turning a phone while a line is typed lays the menu out again for the new width, with the line being typed after it${phone.note}`, (t) =>
  harness.withGame(t, phone.options, async (page) => {
    await harness.playToMenu(page);
    await harness.untilRowsChange(page, () => page.type('12'));
    await harness.fitted(page);
    const upright = await harness.screenText(page);
    assert.ok(upright.endsWith('\n12'), 'the typed line is on the screen');

    const showings = await page.evaluate(() => window.showings);
    const sideways = await turned(page, SIDEWAYS);
    assert.ok(await page.evaluate(() => window.showings) > showings, 'the game showed its texts again');
    assert.ok(sideways.endsWith(await sinceRows(page, '12')), `sideways:\n${sideways}`);
    assert.equal(await turned(page, UPRIGHT), upright);

    // The line is still the line editor's: Backspace takes back the 2, and
    // Enter hands over the 1.
    await page.press('Backspace');
    const before = await harness.state(page);
    await page.press('Enter');
    await harness.settle(page, before);
    assert.ok((await harness.screenText(page)).includes('\n1\n'));
  }));

// A phone turned at the menu, and a window narrowed there: the game lays
// the separator and the menu out again for the new columns, so that each
// row since the last line is one of its rows, none broken inside a word,
// the rule one row, and the question in view; the next text is laid out for
// them too.
const DESKTOP = harness.asEngineCan({ viewport: { width: 1280, height: 720 }, init: [[harness.recordTranscript]] });
for (const [name, opened, size] of [
  [`a phone turned from 390×844 to 844×390${phone.note}`, phone, SIDEWAYS],
  [`a window narrowed from 1280 to 520 px${DESKTOP.note}`, DESKTOP, { width: 520, height: 720 }],
]) {
  test(`${name} at the menu: the game lays the menu out again, the question in view, each row one of the game's, the rule one row`, (t) =>
    harness.withGame(t, opened.options, async (page) => {
      await harness.playToMenu(page);
      await harness.fitted(page);
      const screen = await turned(page, size);
      const columns = await columnsNow(page);
      const rows = (await sinceRows(page)).split('\n');
      assert.ok(screen.endsWith(rows.join('\n')), `the menu as the game laid it out:\n${rows.join('\n')}\nthe screen:\n${screen}`);
      assert.ok(screen.split('\n').includes(QUESTION), `the question in view:\n${screen}`);
      assert.equal(rows[0], SEPARATOR_LINE.trim().slice(0, columns), 'the rule, one row of the new width');
      for (const row of screen.split('\n')) {
        assert.ok(harness.cellsOf(row) <= columns, `"${row}" in ${columns} columns`);
      }
      // The answer and the menu again, laid out for the terminal as it is now.
      await harness.enterLine(page, '4');
      const next = await sinceRows(page);
      assert.ok((await harness.screenText(page)).endsWith(next), `the next text:\n${next}`);
      assert.ok(Math.max(...next.split('\n').map(harness.cellsOf)) <= columns);
    }));
}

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

// Where the title screen's lines are, and the line that stands in the
// place of its prompt: the page's own title screen, as the browser shows it.
function titleSeen() {
  const title = document.getElementById('title-screen');
  const line = title.querySelector('.cannot-run');
  const box = (element) => {
    const { left, right, top, bottom, height } = element.getBoundingClientRect();
    return { left, right, top, bottom, height };
  };
  // The first line's box, and the last line's with text before the prompt.
  const text = title.firstChild.data;
  // (Its boxes with a width: an engine may add the line break before.)
  const lineBox = (start) => {
    const range = document.createRange();
    range.setStart(title.firstChild, start);
    range.setEnd(title.firstChild, text.indexOf('\n', start));
    return { top: Math.min(...Array.from(range.getClientRects(), (each) => (each.width > 0 ? each.top : Infinity))) };
  };
  const last = text.trimEnd().lastIndexOf('\n') + 1;
  return {
    title: box(title),
    firstLine: lineBox(0),
    lastLine: { ...lineBox(last), index: text.slice(0, last).split('\n').length - 1 },
    fontSize: parseFloat(getComputedStyle(title).fontSize),
    lines: title.firstChild.data.split('\n'),
    prompt: document.getElementById('title-prompt').checkVisibility(),
    line: line === null || !line.checkVisibility() ? null : { text: line.textContent, top: line.getClientRects()[0].top, right: box(line).right },
    read: title.getAttribute('aria-hidden') !== 'true',
    width: innerWidth,
    wide: document.documentElement.scrollWidth,
    ran: document.body.dataset.state,
  };
}

// The line in the place of the prompt: below the title screen's other
// lines, as the prompt is, and no wider than they are.
function assertInPromptsPlace(seen) {
  const rowHeight = (seen.lastLine.top - seen.firstLine.top) / seen.lastLine.index;
  // (The title screen's text before its prompt: its lines, the last empty.)
  const promptTop = seen.firstLine.top + (seen.lines.length - 1) * rowHeight;
  assert.ok(Math.abs(seen.line.top - promptTop) < rowHeight / 2, `the line at ${seen.line.top} px, the prompt's place at ${promptTop} px`);
  assert.ok(seen.line.right <= seen.title.right + 0.5, 'no wider than the title screen');
}

for (const viewport of [
  { width: 1280, height: 720 },
  { width: 320, height: 640 },
]) {
  test(`without JavaScript (${viewport.width}×${viewport.height}), the page shows the title screen at the top, centred and in its size, and says the game needs JavaScript in the place of its prompt`, (t) =>
    harness.withGame(t, { viewport, javaScript: false }, async (page) => {
      const seen = await page.evaluate(titleSeen);
      assert.equal(seen.ran, 'loading', 'no script ran');
      assert.equal(seen.lines.join('\n') + TITLE_SCREEN.trimEnd().split('\n').at(-1), TITLE_SCREEN.trimEnd());
      assert.ok(seen.title.height > 0 && seen.title.top < 40, `the title screen at the top: ${seen.title.top} px`);
      const sides = [seen.title.left, seen.width - seen.title.right];
      assert.ok(Math.abs(sides[0] - sides[1]) <= 20 && seen.wide <= seen.width, `centred and whole: ${sides.join(' px and ')} px at the sides`);
      assert.ok(seen.fontSize >= LEAST_FONT, `its text ${seen.fontSize} px`);
      assert.equal(seen.prompt, false, 'no prompt that no key could answer');
      assert.match(seen.line?.text ?? '', /JavaScript/);
      assertInPromptsPlace(seen);
    }));
}

// A browser without WebAssembly (turned off, or too old).
function withoutWebAssembly() {
  delete window.WebAssembly;
}

test('without WebAssembly, the title screen stays, with a line in Japanese that says the game cannot run and what to try in the place of its prompt, at its size', (t) =>
  harness.withGame(t, { starts: false, init: [[withoutWebAssembly]] }, async (page) => {
    await page.waitFor(() => document.querySelector('#title-prompt.cannot-run') !== null, null, 5000);
    const seen = await page.evaluate(titleSeen);
    const state = await page.evaluate(() => ({
      terminal: document.querySelector('.xterm') !== null,
      keys: document.getElementById('keys').checkVisibility(),
      height: innerHeight,
    }));
    assert.ok(seen.title.height > 0 && seen.read, 'the title screen, shown and read');
    assert.equal(state.terminal, false);
    assert.equal(state.keys, false, 'no keys for a game that cannot run');
    assert.match(seen.line.text, /^このブラウザーではゲームを動かせません/);
    assert.match(seen.line.text, /WebAssembly/);
    assert.doesNotMatch(seen.line.text, /Error|undefined/);
    assertInPromptsPlace(seen);
    assert.ok(seen.title.bottom <= state.height, `the title screen's end at ${seen.title.bottom} px, of ${state.height}`);
  }));

// Where the page's own Japanese breaks into lines: before each character
// that starts a line but the first, whether a phrase may start there (a
// <wbr> the build put, or a space, before it).
function lineStarts(selector) {
  const element = document.querySelector(selector);
  const starts = [];
  let top = null;
  let before = '';
  const walk = document.createTreeWalker(element, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let node = walk.nextNode(); node !== null; node = walk.nextNode()) {
    if (node.nodeType === Node.ELEMENT_NODE) {
      before = node.localName === 'wbr' ? '<wbr>' : before;
      continue;
    }
    for (let at = 0; at < node.data.length; ++at) {
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + 1);
      const box = Array.from(range.getClientRects()).find((each) => each.width > 0);
      if (box !== undefined) {
        if (top !== null && box.top > top + box.height / 2) {
          starts.push({ at: node.data.slice(Math.max(0, at - 3), at + 3), phrase: before === '<wbr>' || /\s/.test(before) });
        }
        top = box.top;
      }
      before = node.data[at];
    }
  }
  return starts;
}

for (const width of [280, 320]) {
  const { options, note } = harness.asEngineCan({ viewport: { width, height: 640 }, touch: true, scale: 2 });
  test(`the page's own Japanese breaks only between phrases, ${width} px wide${note}: the hint to turn the phone, and the line that says the game cannot run`, (t) =>
    harness.withGame(t, { ...options, starts: false, init: [[withoutWebAssembly]] }, async (page) => {
      await page.waitFor(() => document.querySelector('#title-prompt.cannot-run') !== null, null, 5000);
      // (The hint shows only on a phone: elsewhere it is shown for this.)
      await page.evaluate(() => {
        const hint = document.getElementById('turn-hint');
        hint.hidden = false;
        hint.style.display = 'block';
      });
      for (const selector of ['#turn-hint', '#title-prompt']) {
        const starts = await page.evaluate(lineStarts, selector);
        assert.ok(starts.length > 0, `${selector} in more than one line`);
        assert.deepEqual(starts.filter((start) => !start.phrase), [], `${selector}: lines that start inside a phrase`);
      }
    }));
}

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
