// Typing in the page counts as on every terminal: the page hands the game
// UTF-8, and the game counts each character as its Shift_JIS bytes, so each
// row of the typing table (tests/transcripts/typing.tsv, the rows for the
// web page) typed at the title screen (Japanese through the input method),
// then Enter, ends the same waits as on a code page 932 terminal.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as harness from './harness/index.mjs';

const {
  texts: { TITLE_SCREEN, PROLOGUE_PAGES, SEPARATOR_LINE, ANSWER_REST, ANSWER_NOT_IMPLEMENTED, END_NOTICE },
} = harness.gameTexts();
const { menu: MENU, toMenu: TO_MENU } = harness.menuScreens();

harness.withEngine();

// Types `keys` as a player does: ASCII on the keyboard, anything else
// through the input method (where the engine's driver has none, through the
// same input events, dispatched by a script).
async function type(page, keys) {
  for (const part of keys.match(/[\x20-\x7e]+|[^\x20-\x7e]+/g) ?? []) {
    if (/^[\x20-\x7e]/.test(part)) {
      await page.type(part);
    } else {
      await harness.compose(page, part);
    }
  }
}

// A row's typed text as the page gets it, or why the page cannot type it:
// the keys of a page type characters, never a byte alone.
function pageTyped({ typed, how }) {
  if (/\\x[0-9a-f]{2}/i.test(typed)) {
    return { skip: 'a raw byte (\\xHH) comes only through a byte stream: the keys of a page type characters' };
  }
  // The page hands the game whole lines: a row typed a byte at a time
  // elsewhere is the same line here.
  return { keys: typed, note: how === 'line' ? '' : ` (${how} elsewhere; the page hands over the line)` };
}

for (const row of harness.typingRows()) {
  const { keys, note, skip } = pageTyped(row);
  const { waits, what } = row;
  test(`${what}: "${row.typed}" and Enter end ${waits} waits, and the next Enter one more${note ?? ''}`, skip ? { skip } : {}, (t) =>
    harness.withGame(t, { viewport: harness.TALL }, async (page) => {
      assert.ok(waits < PROLOGUE_PAGES.length, `a row typed at the title may end at most ${PROLOGUE_PAGES.length - 1} waits here`);
      await type(page, keys);
      assert.equal((await harness.enterLine(page)).state, 'waiting');
      // Each page starts as after its own Enter.
      let expected = TITLE_SCREEN + keys + '\n' + PROLOGUE_PAGES.slice(0, waits).join('\n');
      assert.equal(await harness.screenText(page), harness.shown(expected));
      await harness.enterLine(page);
      expected += '\n' + PROLOGUE_PAGES[waits];
      assert.equal(await harness.screenText(page), harness.shown(expected));
    }));
}

test('at the menu, a full-width ３ is no number: answered once, and the menu comes again', (t) =>
  harness.withGame(t, { viewport: harness.TALL }, async (page) => {
    await harness.playToMenu(page);
    await type(page, '３');
    assert.equal((await harness.enterLine(page)).state, 'waiting');
    let expected = TO_MENU + '３\n' + ANSWER_NOT_IMPLEMENTED + MENU;
    assert.equal(await harness.screenText(page), harness.shown(expected));
    await type(page, '3');
    assert.equal((await harness.enterLine(page)).state, 'waiting');
    expected += '3\n' + ANSWER_REST + END_NOTICE;
    assert.equal(await harness.screenText(page), harness.shown(expected));
    assert.equal((await harness.enterLine(page)).state, 'over');
  }));

test('at the menu, 3あ is answered as 3, and あ ends both closing waits', (t) =>
  harness.withGame(t, { viewport: harness.TALL }, async (page) => {
    await harness.playToMenu(page);
    await type(page, '3あ');
    assert.equal((await harness.enterLine(page)).state, 'over');
    assert.equal(await harness.screenText(page), harness.shown(TO_MENU + '3あ\n' + ANSWER_REST + END_NOTICE));
  }));

// A paste, as a terminal's line buffer takes it: at most 64 KiB typed
// ahead of the game, the rest dropped, and the page answers all along while
// the game takes the lines. Each case pastes at the title screen, whose
// read takes the first line at once; the lines kept go to the game one read
// each, and blank lines at the menu are passed over by its read of a
// number, so the game ends up at the menu, where it still takes a key.
const MOST_TYPED_AHEAD = 64 * 1024;
const WINDOW = { width: 1100, height: 760 };
const pastes = [
  { name: '100,000 line breaks', text: '\n', count: 100_000, reads: 1 + MOST_TYPED_AHEAD },
  { name: '1,000,000 line breaks', text: '\n', count: 1_000_000, reads: 1 + MOST_TYPED_AHEAD },
  // Lines of 64 bytes (63 of text and LF; the clipboard's CR LF is one
  // line end).
  { name: '1 MB of text, in lines', text: 'あいうえおかきくけこさしすせそたちつてとな\r\n', count: Math.ceil(1e6 / 65), reads: 1 + MOST_TYPED_AHEAD / 64 },
];
for (const { name, text, count, reads } of pastes) {
  test(`a paste of ${name} keeps 64 KiB of them, the game takes those, and the page answers all along`, (t) =>
    harness.withGame(t, { viewport: WINDOW, init: [[harness.recordTranscript]] }, async (page) => {
      const before = await harness.state(page);
      const tasks = await harness.watchTasks(page);
      await harness.paste(page, text, count);
      assert.equal((await harness.settle(page, before, 60000)).state, 'waiting');
      const { gap, task } = await tasks();
      console.log(`web page paste of ${name} in ${harness.ENGINE}: longest gap between turns ${gap.toFixed(0)} ms${task === null ? '' : `, longest task ${task === 0 ? 'under 50' : task.toFixed(0)} ms`}`);
      assert.equal(await page.evaluate(() => window.reads), reads, 'the reads of the game');
      // What those lines do at the menu: blank ones are passed over; a line
      // of text is answered as no number, and the menu comes again.
      const atMenu = PROLOGUE_PAGES.join('') + SEPARATOR_LINE + MENU + (text === '\n' ? '' : (ANSWER_NOT_IMPLEMENTED + MENU).repeat(reads - 1 - PROLOGUE_PAGES.length));
      const screen = await harness.screenText(page);
      assert.ok(harness.shown(atMenu).endsWith(screen) && screen.endsWith(harness.shown(MENU)), `at the menu:\n${screen}`);
      await type(page, '3');
      assert.equal((await harness.enterLine(page)).state, 'waiting');
      assert.ok((await harness.screenText(page)).endsWith(harness.shown(MENU + '3\n' + ANSWER_REST + END_NOTICE)));
    }));
}
