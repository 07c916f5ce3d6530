// Typing in the page counts as on every terminal: the page hands the game
// UTF-8, and the game counts each character as its Shift_JIS bytes, so each
// row of the typing table (tests/transcripts/typing.tsv, the rows for the
// web page) typed at the title screen (Japanese through the input method),
// then Enter, ends the same waits as on a code page 932 terminal.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  compose,
  enterLine,
  gameTexts,
  menuScreens,
  playToMenu,
  screenText,
  shown,
  TALL,
  typingRows,
  withEngine,
  withGame,
} from './harness/index.mjs';

const {
  texts: { TITLE_SCREEN, PROLOGUE_PAGES, ANSWER_REST, ANSWER_NOT_IMPLEMENTED, END_NOTICE },
} = gameTexts();
const { menu: MENU, toMenu: TO_MENU } = menuScreens();

withEngine();

// Types `keys` as a player does: ASCII on the keyboard, anything else
// through the input method (where the engine's driver has none, through the
// same input events, dispatched by a script).
async function type(page, keys) {
  for (const part of keys.match(/[\x20-\x7e]+|[^\x20-\x7e]+/g) ?? []) {
    if (/^[\x20-\x7e]/.test(part)) {
      await page.type(part);
    } else {
      await compose(page, part);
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

for (const row of typingRows()) {
  const { keys, note, skip } = pageTyped(row);
  const { waits, what } = row;
  test(`${what}: "${row.typed}" and Enter end ${waits} waits, and the next Enter one more${note ?? ''}`, skip ? { skip } : {}, (t) =>
    withGame(t, { viewport: TALL }, async (page) => {
      assert.ok(waits < PROLOGUE_PAGES.length, `a row typed at the title may end at most ${PROLOGUE_PAGES.length - 1} waits here`);
      await type(page, keys);
      assert.equal((await enterLine(page)).state, 'waiting');
      let expected = TITLE_SCREEN + keys + '\n' + PROLOGUE_PAGES.slice(0, waits).join('');
      assert.equal(await screenText(page), shown(expected));
      await enterLine(page);
      expected += '\n' + PROLOGUE_PAGES[waits];
      assert.equal(await screenText(page), shown(expected));
    }));
}

test('at the menu, a full-width ３ is no number: answered once, and the menu comes again', (t) =>
  withGame(t, { viewport: TALL }, async (page) => {
    await playToMenu(page);
    await type(page, '３');
    assert.equal((await enterLine(page)).state, 'waiting');
    let expected = TO_MENU + '３\n' + ANSWER_NOT_IMPLEMENTED + MENU;
    assert.equal(await screenText(page), shown(expected));
    await type(page, '3');
    assert.equal((await enterLine(page)).state, 'waiting');
    expected += '3\n' + ANSWER_REST + END_NOTICE;
    assert.equal(await screenText(page), shown(expected));
    assert.equal((await enterLine(page)).state, 'over');
  }));

test('at the menu, 3あ is answered as 3, and あ ends both closing waits', (t) =>
  withGame(t, { viewport: TALL }, async (page) => {
    await playToMenu(page);
    await type(page, '3あ');
    assert.equal((await enterLine(page)).state, 'over');
    assert.equal(await screenText(page), shown(TO_MENU + '3あ\n' + ANSWER_REST + END_NOTICE));
  }));
