// The page on every screen: phones upright and sideways, narrow, wide and
// zoomed windows, a window turned or resized while a line is typed, the
// system's forced colours, and a browser without JavaScript.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  asEngineCan,
  enterLine,
  fitted,
  gameTexts,
  playToMenu,
  readPng,
  screenText,
  settle,
  skipUnless,
  state,
  untilRowsChange,
  withEngine,
  withGame,
} from './harness/index.mjs';

const {
  columns: COLUMNS,
  texts: { TITLE_SCREEN, MENU_OPTIONS },
} = gameTexts();
const OPTION_LINE = MENU_OPTIONS.split('\n')[0];
// The text of the smallest terminal a desktop gets, in CSS pixels.
const LEAST_DESKTOP_FONT = 16;

withEngine();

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
    terminal: box(terminal),
    terminalScrollsSideways: terminal.scrollWidth > terminal.clientWidth,
    grid: box(document.querySelector('.xterm-screen')),
    room: box(document.getElementById('screen-box')),
    rowCount: document.querySelectorAll('.xterm-rows > div').length,
    fontSize: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
    rows,
    coarse: matchMedia('(pointer: coarse)').matches,
    keys: Array.from(document.querySelectorAll('#keys button'), (key) => ({ name: key.getAttribute('aria-label') ?? key.textContent, ...box(key) })),
    hint: box(document.getElementById('turn-hint')),
  };
}

// Each size as a player meets it: phones with touch (upright and sideways),
// a narrow window, a laptop's at 100 % and 200 % zoom, a wide screen.
const sizes = [
  { width: 320, height: 640, touch: true, phone: true },
  { width: 360, height: 740, touch: true, phone: true },
  { width: 390, height: 844, touch: true, phone: true },
  { width: 740, height: 360, touch: true },
  { width: 844, height: 390, touch: true },
  { width: 600, height: 720 },
  { width: 1280, height: 720, desktop: true },
  { width: 1280, height: 720, zoom: 2 },
  { width: 1920, height: 1080 },
];

for (const { width, height, touch = false, phone = false, desktop = false, zoom = 1 } of sizes) {
  // Zoom shrinks the page's viewport, in CSS pixels, by its factor. A phone
  // has two device pixels to a CSS pixel; where the engine has no touch, the
  // same size is a window.
  const viewport = { width: width / zoom, height: height / zoom };
  const { options, note } = asEngineCan({ viewport, touch, scale: touch ? 2 : zoom });
  const withTouch = options.touch;
  const name = `${width}×${height}${zoom === 1 ? '' : ` at ${zoom * 100} %`}${withTouch ? ' with touch' : ''}${zoom === 1 ? note : ''}`;
  test(`${name}: every row of the menu screen is whole inside the terminal, and nothing scrolls sideways`, zoom === 1 ? {} : skipUnless('scale'), (t) =>
    withGame(t, options, async (page) => {
      await playToMenu(page);
      await fitted(page);
      const seen = await page.evaluate(layout);
      assert.ok(seen.pageWidth <= seen.viewport.width, `the page is ${seen.pageWidth} px wide in ${seen.viewport.width}`);
      assert.ok(!seen.terminalScrollsSideways, 'the terminal does not scroll sideways');
      const visible = {
        left: Math.max(0, seen.terminal.left),
        right: Math.min(seen.viewport.width, seen.terminal.right),
        top: Math.max(0, seen.terminal.top),
        bottom: Math.min(seen.viewport.height, seen.terminal.bottom),
      };
      assert.ok(seen.rows.some((row) => row.text === OPTION_LINE), 'the option line is on one row');
      for (const row of seen.rows) {
        const inside = row.left >= visible.left - 0.5 && row.right <= visible.right + 0.5 && row.top >= visible.top - 0.5 && row.bottom <= visible.bottom + 0.5;
        assert.ok(inside, `"${row.text}" at ${row.left}..${row.right} × ${row.top}..${row.bottom}, the terminal's visible box ${JSON.stringify(visible)}`);
      }
      // Exactly the game's columns fill the width, centred; rows fill the height.
      const cell = seen.grid.width / COLUMNS;
      const option = seen.rows.find((row) => row.text === OPTION_LINE);
      assert.ok(Math.abs(option.width - seen.grid.width) < cell, `the option line (${option.width} px) fills the ${seen.grid.width} px of the rows`);
      const sides = [seen.terminal.left - seen.room.left, seen.room.right - seen.terminal.right];
      assert.ok(Math.abs(sides[0] - sides[1]) <= 1, `centred: ${sides.join(' px and ')} px at the sides`);
      const rowHeight = seen.grid.height / seen.rowCount;
      assert.ok(seen.room.bottom - seen.grid.bottom < rowHeight, `${seen.room.bottom - seen.grid.bottom} px under the last row`);
      if (desktop) {
        assert.ok(seen.fontSize >= LEAST_DESKTOP_FONT, `the text is ${seen.fontSize} px`);
      }
      // The keys of a touch screen: only there, each large enough for a
      // finger, named as the key it types; the suggestion to turn the phone
      // only on a phone held upright.
      assert.equal(seen.coarse, withTouch);
      if (withTouch) {
        assert.deepEqual(
          seen.keys.map((key) => key.name),
          ['1', '2', '3', '4', '5', '6', '7', '0', 'Backspace', 'Enter'],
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
      assert.equal(seen.hint.height > 0, withTouch && phone, 'the suggestion to turn the phone');
    }));
}

const phone = asEngineCan({ viewport: { width: 390, height: 844 }, touch: true, scale: 2 });
test(`turning a phone while a line is typed keeps every line and the line being typed${phone.note}`, (t) =>
  withGame(t, phone.options, async (page) => {
    await playToMenu(page);
    await untilRowsChange(page, () => page.type('12'));
    await fitted(page);
    const upright = await screenText(page);
    assert.ok(upright.endsWith('\n12'), 'the typed line is on the screen');

    const turned = async (size) => {
      await page.resize(size);
      await page.waitFor((wanted) => innerWidth === wanted, size.width, 5000);
      await fitted(page);
      return screenText(page);
    };
    const sideways = await turned({ width: 844, height: 390 });
    // Fewer rows: the last ones, with the line being typed.
    assert.ok(upright.endsWith(sideways), `sideways:\n${sideways}`);
    assert.ok(sideways.split('\n').length < upright.split('\n').length);
    assert.equal(await turned({ width: 390, height: 844 }), upright);

    // The line is still the line editor's: Backspace takes back the 2, and
    // Enter hands over the 1.
    await page.press('Backspace');
    const before = await state(page);
    await page.press('Enter');
    await settle(page, before);
    assert.ok((await screenText(page)).includes('\n1\n'));
  }));

// The terminal's box, and a screenshot's pixels in it.
async function terminalPixels(page, folder, name) {
  const grid = await page.evaluate(() => {
    const { left, top, width, height } = document.querySelector('.xterm-screen').getBoundingClientRect();
    return { left, top, width, height, scale: devicePixelRatio };
  });
  const path = join(folder, `${name}.png`);
  await page.screenshot(path);
  const png = readPng(path);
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

test('with forced colours, exactly one layer of text shows, in the system colours: at the title, page 3 and the end', skipUnless('forcedColors'), (t) =>
  withGame(t, { viewport: { width: 1000, height: 700 }, forcedColors: true }, async (page) => {
    const folder = mkdtempSync(join(tmpdir(), 'varneshika-colours-'));
    try {
      assert.ok(await page.evaluate(() => matchMedia('(forced-colors: active)').matches));
      const text = await page.evaluate(systemColour, 'CanvasText');
      const canvas = await page.evaluate(systemColour, 'Canvas');
      const points = [
        ['the title', async () => {}],
        ['page 3', async () => enterLine(page).then(() => enterLine(page)).then(() => enterLine(page))],
        ['the end', async () => {
          const before = await state(page);
          await page.press('Control+D');
          await settle(page, before);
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
    withGame(t, { viewport, javaScript: false }, async (page) => {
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

test('the page names itself to search engines and tabs, with no request: a description, a theme colour and an icon of its own', (t) =>
  withGame(t, {}, async (page) => {
    const head = await page.evaluate(() => ({
      description: document.querySelector('meta[name="description"]')?.content,
      theme: document.querySelector('meta[name="theme-color"]')?.content,
      icon: document.querySelector('link[rel="icon"]')?.href,
    }));
    assert.ok(head.description?.length > 20, `description: ${head.description}`);
    assert.match(head.theme ?? '', /^#[0-9a-f]{6}$/i);
    assert.match(head.icon ?? '', /^data:image\/svg\+xml,/);
  }));
