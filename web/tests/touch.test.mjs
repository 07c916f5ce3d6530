// The page without a keyboard that sends key events: on a phone by touch
// alone, by taps on the text and on the menu's options, on the screen's
// keys, and through text that arrives as input events only (a soft
// keyboard, an input method). Each step's screen is compared with the
// screen the same line gives when typed on a keyboard, in a page of the
// same size.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as harness from './harness/index.mjs';

const {
  texts: { TITLE_SCREEN, PROLOGUE_PAGES, END_NOTICE },
} = harness.gameTexts();
const STANDARD_RUN = harness.standardRun();
const PHONE = { viewport: { width: 390, height: 844 }, touch: true, scale: 2 };
const SIDEWAYS = { viewport: { width: 844, height: 390 }, touch: true, scale: 2 };

harness.withEngine();

// Plays in a page of its own, as withGame does, once the terminal has its
// size for the window.
function withFittedGame(t, options, play) {
  return harness.withGame(t, options, async (page) => {
    await harness.fitted(page);
    await play(page);
  });
}

// Plays the standard run by keyboard, noting the screen after each line,
// then in another page of the same size through `enter(page, line)`: after
// each line the screen is the one the keyboard left. (One page at a time:
// WebKit's driver has one window.)
async function playLikeKeyboard(t, options, enter) {
  const steps = [];
  const played = await withFittedGame(t, options, async (page) => {
    for (const line of STANDARD_RUN) {
      const { state: after } = await harness.enterLine(page, line);
      steps.push({ line, after, screen: await harness.screenText(page) });
    }
  });
  if (!played) {
    return;
  }
  assert.equal(steps.at(-1).after, 'over');
  // (Laid out for the screen's columns: the same text, maybe in more rows,
  // its rule cut to the width.)
  assert.ok(harness.letters(steps.at(-1).screen).endsWith(harness.letters(END_NOTICE.slice(END_NOTICE.indexOf('\n')))));
  await withFittedGame(t, options, async (page) => {
    for (const { line, after, screen } of steps) {
      assert.equal((await enter(page, line)).state, after, `after "${line}"`);
      assert.equal(await harness.screenText(page), screen, `after "${line}"`);
    }
  });
}

test('a whole run by touch alone, on the screen\'s keys, types as the keyboard does', harness.skipUnless('touch'), (t) =>
  playLikeKeyboard(t, PHONE, async (page, line) => {
    const before = await harness.state(page);
    for (const key of line) {
      await harness.untilRowsChange(page, () => harness.tapKey(page, key));
    }
    // A mistake in a line, taken back: a digit and Backspace. (Not on a
    // line of its own: a key typed where the game's last row is full goes on
    // to the next row, as on any terminal, and leaves the cursor there.)
    if (line !== '') {
      const screenBefore = await harness.screenText(page);
      await harness.untilRowsChange(page, () => harness.tapKey(page, '7'));
      await harness.tapKey(page, 'Backspace');
      assert.equal(await harness.screenOf(page, screenBefore), screenBefore, 'Backspace took the 7 back');
    }
    assert.ok(await harness.isFocused(page, '.xterm-helper-textarea'), 'the keys leave the focus where it was');
    await harness.tapKey(page, 'Enter');
    return harness.settle(page, before);
  }));

// Where the driver has no input method of the browser's own, the same
// events are dispatched from a script, and the test's name says so.
const dispatched = harness.skipUnless('inputMethod').skip;
test(`a whole run by input events alone, with no key event, types as the keyboard does${dispatched ? ` (dispatched by a script: ${dispatched})` : ''}`, (t) =>
  playLikeKeyboard(t, { viewport: { width: 1000, height: 700 } }, harness.insertLine));

// Taps as a player of a phone novel game does: on the text to turn a page,
// and on an option to choose it; the option tapped shows it was pressed.
async function tapLine(page, line) {
  const before = await harness.state(page);
  const place = line === '' ? await harness.centreOf(page, '#terminal') : await harness.optionPlace(page, line);
  assert.ok(place !== null, `option ${line} on the screen`);
  if (line !== '') {
    await page.evaluate(() => {
      window.pressedShown = false;
      new MutationObserver(() => (window.pressedShown ||= !document.getElementById('pressed').hidden)).observe(document.getElementById('pressed'), { attributes: true });
    });
  }
  // (WebKit's driver has no touch: a tap arrives there as a click.)
  await (harness.skipUnless('touch').skip ? page.click(place.x, place.y) : page.tap(place.x, place.y));
  const after = await harness.settle(page, before);
  if (line !== '') {
    assert.ok(await page.evaluate(() => window.pressedShown), `${line}: the option shows it was pressed`);
  }
  return after;
}

const byClicks = harness.skipUnless('touch').skip;
test(`a whole run by taps on the text and on an option plays as the keyboard does${byClicks ? ` (by clicks: ${byClicks})` : ''}`, (t) =>
  playLikeKeyboard(t, byClicks ? { viewport: PHONE.viewport } : PHONE, tapLine));

test('a tap on the text turns a page and raises no keyboard; while a line is being typed, a tap raises the keyboard and types nothing', harness.skipUnless('touch'), (t) =>
  withFittedGame(t, { ...PHONE, init: [[harness.recordTranscript]] }, async (page) => {
    assert.ok(await harness.isFocused(page, '.xterm-helper-textarea'));
    await page.evaluate(() => {
      window.focusings = 0;
      document.querySelector('.xterm-helper-textarea').addEventListener('focus', () => ++window.focusings);
    });
    const { x, y } = await harness.centreOf(page, '#terminal');
    const before = await harness.state(page);
    await page.tap(x, y);
    await harness.settle(page, before);
    // A phone raises its keyboard for a focus that a tap makes: none here.
    assert.equal(await page.evaluate(() => window.focusings), 0, 'no keyboard raised');
    assert.equal(harness.letters(await harness.transcriptOf(page)), harness.letters(TITLE_SCREEN + PROLOGUE_PAGES[0]));

    await harness.untilRowsChange(page, () => harness.tapKey(page, '5'));
    const typing = await harness.state(page);
    await page.tap(x, y);
    assert.equal(await page.evaluate(() => window.focusings), 1, 'the keyboard raised');
    assert.deepEqual(await harness.state(page), typing, 'nothing more typed, no wait ended');
    assert.ok((await harness.screenText(page)).endsWith('\n5') || (await harness.screenText(page)).endsWith('5'));
  }));

test('after the end the screen\'s keys go, "play again" stays, and a new run brings them back', harness.skipUnless('touch'), (t) =>
  withFittedGame(t, PHONE, async (page) => {
    const before = await harness.state(page);
    await page.press('Control+D');
    assert.equal((await harness.settle(page, before)).state, 'over');
    assert.ok(await harness.isHidden(page, '#keys'), 'no keys');
    assert.ok(!(await harness.isHidden(page, '#play-again')));
    const button = await page.evaluate(() => document.getElementById('play-again').getBoundingClientRect().height);
    assert.ok(button >= 44, `"play again" ${button} px tall, as a finger's key`);
    await page.waitFor(() => document.getElementById('play-again').getAttribute('aria-disabled') === null, null, 5000);
    const { x, y } = await harness.centreOf(page, '#play-again');
    await page.tap(x, y);
    await page.waitFor(() => document.body.dataset.state === 'waiting', null, 5000);
    assert.ok(!(await harness.isHidden(page, '#keys')), 'the keys again');
    assert.equal(await harness.screenOf(page, TITLE_SCREEN), harness.shown(TITLE_SCREEN));
  }));

test('a touch drag on the terminal scrolls its history, and back', harness.skipUnless('touch'), (t) =>
  withFittedGame(t, SIDEWAYS, async (page) => {
    await harness.playToMenu(page, harness.insertLine);
    const bottom = await harness.screenText(page);
    const at = await harness.state(page);
    const rowHeight = await page.evaluate(() => {
      const rows = document.querySelectorAll('.xterm-rows > div');
      return document.querySelector('.xterm-screen').getBoundingClientRect().height / rows.length;
    });
    const { x, y } = await harness.centreOf(page, '#terminal');
    const drag = (rows) => page.touchDrag(x, y - (rows * rowHeight) / 2, y + (rows * rowHeight) / 2, 8);
    // A finger moving down brings back earlier rows, a row for each row's
    // height it moved, as a page under the finger would: past its first
    // five rows, what it shows is the bottom's start.
    await drag(5);
    const earlier = (await harness.untilRowsAre(page, 5, bottom.split('\n').slice(0, 5))).split('\n');
    assert.ok(earlier.length > 5, 'five rows back');
    await drag(-5);
    assert.equal(await harness.untilRowsAre(page, 0, bottom.split('\n')), bottom);
    assert.deepEqual(await harness.state(page), at, 'a drag turns no page');
    assert.ok(await harness.isFocused(page, '.xterm-helper-textarea'), 'a drag does not move the focus');
  }));
