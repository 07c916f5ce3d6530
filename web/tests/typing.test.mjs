// Typing in the page counts as on every terminal: the page hands the game
// UTF-8, and the game counts each character as its Shift_JIS bytes, so each
// row typed at the title screen (Japanese through the input method), then
// Enter, ends the same waits as on a code page 932 terminal. (The page's
// line editor cannot type a stray byte or hand a character over in pieces;
// the game's own tests cover those rows.)
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { compose, enterLine, firstWait, gameTexts, launch, openGame, screenText, shown } from './harness.mjs';

const builtPage = process.argv[2];
const {
  texts: {
    TITLE_SCREEN,
    PROLOGUE_PAGES,
    SEPARATOR_LINE,
    MENU_HEADLINE,
    MENU_OPTIONS,
    ANSWER_REST,
    ANSWER_NOT_IMPLEMENTED,
    END_NOTICE,
  },
} = gameTexts();
const MENU = MENU_HEADLINE + MENU_OPTIONS;
const TO_MENU = [TITLE_SCREEN, ...PROLOGUE_PAGES].join('\n') + '\n' + SEPARATOR_LINE + MENU;
const TALL = { width: 1100, height: 4000 };

let browser;
before(async () => {
  browser = await launch();
});
after(() => browser.close());

async function withGame(play) {
  const game = await openGame(browser, builtPage, { viewport: TALL });
  try {
    await firstWait(game.page);
    await play(game.page);
    assert.deepEqual((await game.check()).faults, []);
  } finally {
    await game.close();
  }
}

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
  test(`"${keys}" and Enter end ${waits} waits, and the next Enter one more`, () =>
    withGame(async (page) => {
      await type(page, keys);
      assert.equal((await enterLine(page)).state, 'waiting');
      let expected = TITLE_SCREEN + keys + '\n' + PROLOGUE_PAGES.slice(0, waits).join('');
      assert.equal(await screenText(page), shown(expected));
      await enterLine(page);
      expected += '\n' + PROLOGUE_PAGES[waits];
      assert.equal(await screenText(page), shown(expected));
    }));
}

async function playToMenu(page) {
  for (let wait = 0; wait < 1 + PROLOGUE_PAGES.length; ++wait) {
    await enterLine(page);
  }
  assert.equal(await screenText(page), shown(TO_MENU));
}

test('at the menu, a full-width ３ is no number: answered once, and the menu comes again', () =>
  withGame(async (page) => {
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

test('at the menu, 3あ is answered as 3, and あ ends both closing waits', () =>
  withGame(async (page) => {
    await playToMenu(page);
    await type(page, '3あ');
    assert.equal((await enterLine(page)).state, 'over');
    assert.equal(await screenText(page), shown(TO_MENU + '3あ\n' + ANSWER_REST + END_NOTICE));
  }));
