// Typing in the page counts as on every terminal: the page hands the game
// UTF-8, and the game counts each character as its Shift_JIS bytes, so each
// row typed at the title screen (Japanese through the input method), then
// Enter, ends the same waits as on a code page 932 terminal. (The page's
// line editor cannot type a stray byte or hand a character over in pieces;
// the game's own tests cover those rows.)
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
  withEngine,
  withGame,
} from './harness.mjs';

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

// What each row ends with its Enter: its Shift_JIS bytes and the line break.
const rows = [
  { keys: '', waits: 1 },
  { keys: 'a', waits: 2 },
  { keys: 'あ', waits: 3 },
  { keys: '漢字', waits: 5 },
  { keys: 'ｱ', waits: 2 },
  { keys: '３', waits: 3 },
  { keys: '🌙', waits: 2 }, // no Shift_JIS form: one '?'
];

for (const { keys, waits } of rows) {
  test(`"${keys}" and Enter end ${waits} waits, and the next Enter one more`, (t) =>
    withGame(t, { viewport: TALL }, async (page) => {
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
