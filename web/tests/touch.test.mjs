// The page without a keyboard that sends key events: on a phone by touch
// alone, on the screen's keys, and through text that arrives as input events
// only (a soft keyboard, an input method). Each step's screen is compared
// with the screen the same line gives when typed on a keyboard, in a page of
// the same size.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import {
  BUILT_PAGE,
  centreOf,
  closeChecked,
  enterLine,
  firstWait,
  fitted,
  gameTexts,
  insertLine,
  isFocused,
  openGame,
  screenText,
  settle,
  shown,
  skipUnless,
  state,
  steadyRows,
  withEngine,
} from './harness.mjs';

const {
  texts: { TITLE_SCREEN, PROLOGUE_PAGES, END_NOTICE },
} = gameTexts();
// The standard run's lines (tests/transcripts/full_run.keys), without the
// line break that ends the last.
const STANDARD_RUN = readFileSync(process.env.VARNESHIKA_KEYS, 'utf8').split('\n').slice(0, -1);
const PHONE = { viewport: { width: 390, height: 844 }, touch: true, scale: 2 };
const SIDEWAYS = { viewport: { width: 844, height: 390 }, touch: true, scale: 2 };

withEngine();

async function open(options) {
  const game = await openGame(BUILT_PAGE, options);
  await firstWait(game.page);
  await fitted(game.page);
  return game;
}

// Plays the standard run by keyboard, noting the screen after each line,
// then in another page of the same size through `enter(page, line)`: after
// each line the screen is the one the keyboard left. (One page at a time:
// WebKit's driver has one window.)
async function playLikeKeyboard(options, enter) {
  const steps = [];
  const typed = await open(options);
  try {
    for (const line of STANDARD_RUN) {
      const { state: after } = await enterLine(typed.page, line);
      steps.push({ line, after, screen: await screenText(typed.page) });
    }
  } finally {
    await closeChecked(typed);
  }
  assert.equal(steps.at(-1).after, 'over');
  assert.ok(steps.at(-1).screen.endsWith(shown(END_NOTICE)));
  const game = await open(options);
  try {
    for (const { line, after, screen } of steps) {
      assert.equal((await enter(game.page, line)).state, after, `after "${line}"`);
      assert.equal(await screenText(game.page), screen, `after "${line}"`);
    }
  } finally {
    await closeChecked(game);
  }
}

// Taps the screen's key that types `key` ("Enter", "Backspace" or a digit).
async function tapKey(page, key) {
  const { x, y } = await centreOf(page, key.length === 1 ? `#keys button:nth-child(${'12345670'.indexOf(key) + 1})` : `#keys [data-key="${key}"]`);
  await page.tap(x, y);
}

test('a whole run by touch alone, on the screen\'s keys, types as the keyboard does', skipUnless('touch'), () =>
  playLikeKeyboard(PHONE, async (page, line) => {
    const before = await state(page);
    for (const key of line) {
      const shownBefore = await page.evaluate(() => document.querySelector('.xterm-rows').textContent);
      await tapKey(page, key);
      await page.waitFor((rows) => document.querySelector('.xterm-rows').textContent !== rows, shownBefore, 5000);
    }
    // A mistake in a line, taken back: a digit and Backspace. (Not on a
    // line of its own: a key typed where the game's last row is full goes on
    // to the next row, as on any terminal, and leaves the cursor there.)
    if (line !== '') {
      await mistake(page);
    }
    assert.ok(await isFocused(page, '.xterm-helper-textarea'), 'the keys leave the focus where it was');
    await tapKey(page, 'Enter');
    return settle(page, before);
  }));

async function mistake(page) {
    const screenBefore = await screenText(page);
    const shownBefore = await page.evaluate(() => document.querySelector('.xterm-rows').textContent);
    await tapKey(page, '7');
    await page.waitFor((rows) => document.querySelector('.xterm-rows').textContent !== rows, shownBefore, 5000);
    await tapKey(page, 'Backspace');
    await page.waitFor(
      (rows) => Array.from(document.querySelectorAll('.xterm-rows > div'), (row) => row.textContent.replaceAll('\u00a0', ' ').trimEnd()).join('\n').trimEnd() === rows,
      screenBefore,
      5000,
    );
}

// Where the driver has no input method of the browser's own, the same
// events are dispatched from a script, and the test's name says so.
const dispatched = skipUnless('inputMethod').skip;
test(`a whole run by input events alone, with no key event, types as the keyboard does${dispatched ? ` (dispatched by a script: ${dispatched})` : ''}`, () =>
  playLikeKeyboard({ viewport: { width: 1000, height: 700 } }, insertLine));

test('a tap on the terminal raises the keyboard, also when the terminal has the focus already', skipUnless('touch'), async () => {
  const game = await open(PHONE);
  const { page } = game;
  try {
    assert.ok(await isFocused(page, '.xterm-helper-textarea'));
    await page.evaluate(() => {
      window.focusings = 0;
      document.querySelector('.xterm-helper-textarea').addEventListener('focus', () => ++window.focusings);
    });
    const { x, y } = await centreOf(page, '#terminal');
    await page.tap(x, y);
    // A phone raises its keyboard for a focus that a tap makes.
    assert.equal(await page.evaluate(() => window.focusings), 1);
    assert.ok(await isFocused(page, '.xterm-helper-textarea'));
    await insertLine(page);
    assert.equal(await screenText(page), shown(TITLE_SCREEN + '\n' + PROLOGUE_PAGES[0]));
  } finally {
    await closeChecked(game);
  }
});

test('a touch drag on the terminal scrolls its history, and back', skipUnless('touch'), async () => {
  const game = await open(SIDEWAYS);
  const { page } = game;
  try {
    for (let wait = 0; wait < 1 + PROLOGUE_PAGES.length; ++wait) {
      await insertLine(page);
    }
    const bottom = await screenText(page);
    const rowHeight = await page.evaluate(() => {
      const rows = document.querySelectorAll('.xterm-rows > div');
      return document.querySelector('.xterm-screen').getBoundingClientRect().height / rows.length;
    });
    const { x, y } = await centreOf(page, '#terminal');
    const dragged = async (rows) => {
      const shownBefore = await page.evaluate(() => document.querySelector('.xterm-rows').textContent);
      await page.touchDrag(x, y - (rows * rowHeight) / 2, y + (rows * rowHeight) / 2, 8);
      await page.waitFor((before) => document.querySelector('.xterm-rows').textContent !== before, shownBefore, 5000);
      await steadyRows(page);
      return screenText(page);
    };
    // A finger moving down brings back earlier rows, a row for each row's
    // height it moved, as a page under the finger would.
    const earlier = await dragged(5);
    assert.deepEqual(earlier.split('\n').slice(5, 10), bottom.split('\n').slice(0, 5), 'five rows back');
    assert.equal(await dragged(-5), bottom);
    assert.ok(await isFocused(page, '.xterm-helper-textarea'), 'a drag does not move the focus');
  } finally {
    await closeChecked(game);
  }
});
