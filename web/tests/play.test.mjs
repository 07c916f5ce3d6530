// Plays the built page by keyboard, as a player would, and compares the whole
// screen after each step with what a terminal of the game's columns shows
// for the same keys: the game's texts with the player's typing echoed
// between them.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as harness from './harness/index.mjs';

const {
  columns: COLUMNS,
  texts: {
    TITLE_SCREEN,
    PROLOGUE_PAGES,
    SEPARATOR_LINE,
    MENU_OPTIONS,
    ANSWER_EXPLORE,
    ANSWER_REST,
    ANSWER_NOT_IMPLEMENTED,
    END_NOTICE,
  },
} = harness.gameTexts();
const { menu: MENU, toMenu: TO_MENU } = harness.menuScreens();
const STANDARD_RUN = harness.standardRun();


harness.withEngine();

// What the line under the terminal says, its button's name included.
function runOverText(page) {
  return page.evaluate(() => document.getElementById('run-over').textContent);
}

// Types keys and waits until the terminal has echoed them and painted the
// echo, so that a wait they ended would show.
async function typeAndWaitForEcho(page, text) {
  await harness.untilRowsChange(page, () => page.type(text));
  await page.evaluate(() => new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted))));
}

test('the title screen shows on load, each Enter shows one more page, and the one after the last page the menu', (t) =>
  harness.withGame(t, { viewport: harness.TALL }, async (page) => {
    assert.ok(await harness.isFocused(page, '.xterm-helper-textarea'), 'the terminal has the keyboard from the start');
    let expected = TITLE_SCREEN;
    assert.equal(await harness.screenText(page), harness.shown(expected));
    for (const text of PROLOGUE_PAGES) {
      await harness.enterLine(page);
      expected += '\n' + text;
      assert.equal(await harness.screenText(page), harness.shown(expected));
    }
    assert.equal((await harness.enterLine(page)).state, 'waiting');
    assert.equal(await harness.screenText(page), harness.shown(TO_MENU));
  }));

// Notes where the page was when the first key came (window.firstKeyAt:
// 'before the terminal', 'before the game read', or 'the game reading'),
// and, with `paste`, pastes it at once at the first paint, where the
// keyboard is then (the page: its scripts have not run). The game is made
// ready only once that key or paste has come, as on a slow phone, so that
// it comes before the game reads, in every engine.
function noteFirstKey(paste) {
  const where = () =>
    document.querySelector('.xterm') === null ? 'before the terminal' : document.body.dataset.waits === '0' ? 'before the game read' : 'the game reading';
  let keyCame;
  const key = new Promise((resolve) => (keyCame = resolve));
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = (...args) => key.then(() => instantiate.apply(WebAssembly, args));
  addEventListener(
    'keydown',
    () => {
      window.firstKeyAt ??= where();
      keyCame();
    },
    { capture: true },
  );
  requestAnimationFrame(() => {
    window.firstPaint = true;
    if (paste !== undefined) {
      window.firstKeyAt = where();
      const clipboardData = new DataTransfer();
      clipboardData.setData('text/plain', paste);
      const event = new ClipboardEvent('paste', { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'clipboardData', { value: clipboardData });
      document.activeElement.dispatchEvent(event);
      keyCame();
    }
  });
}

test('an Enter pressed as the title is first painted turns the first page, once, in each of seven fresh openings; a paste then is played, its echo after the title', async (t) => {
  for (let opening = 1; opening <= 7; ++opening) {
    await harness.withGame(t, { viewport: harness.TALL, starts: false, init: [[noteFirstKey], [harness.recordTranscript]] }, async (page) => {
      await page.waitFor(() => window.firstPaint === true, null, 5000);
      await page.press('Enter');
      await page.waitFor(() => document.body.dataset.state === 'waiting' && window.reads === 1, null, 5000);
      assert.notEqual(await page.evaluate(() => window.firstKeyAt), 'the game reading', `opening ${opening}: pressed before the game read`);
      assert.equal(await harness.screenOf(page, TITLE_SCREEN + '\n' + PROLOGUE_PAGES[0]), harness.shown(TITLE_SCREEN + '\n' + PROLOGUE_PAGES[0]), `opening ${opening}`);
      assert.equal(await harness.transcriptOf(page), TITLE_SCREEN + '\n' + PROLOGUE_PAGES[0]);
    });
  }
  const lines = '\n\n\n';
  const screen = TITLE_SCREEN + lines + PROLOGUE_PAGES.slice(0, 3).join('');
  await harness.withGame(t, { viewport: harness.TALL, starts: false, init: [[noteFirstKey, lines], [harness.recordTranscript]] }, async (page) => {
    await page.waitFor(() => document.body.dataset.state === 'waiting' && window.reads === 3, null, 5000);
    assert.equal(await page.evaluate(() => window.firstKeyAt), 'before the terminal', 'pasted before the page had a terminal');
    assert.equal(await harness.screenOf(page, screen), harness.shown(screen));
  });
});

// Waits until "play again" is ready for a key (no longer aria-disabled).
function playAgainReady(page) {
  return page.waitFor(() => document.getElementById('play-again').getAttribute('aria-disabled') === null, null, 5000);
}

// The Enter that ends a run, as a player may press it: once, held down
// (repeating on "play again", where the focus goes), or twice at once. A
// run is ended each way in turn.
const endings = [
  { name: 'pressed once', end: (page) => page.press('Enter') },
  {
    name: 'held down, repeating',
    async end(page) {
      await page.keyDown('Enter');
      await page.waitFor(() => document.body.dataset.state === 'over', null, 5000);
      for (let repeat = 0; repeat < 3; ++repeat) {
        await page.keyDown('Enter');
      }
      await page.keyUp('Enter');
    },
  },
  {
    name: 'pressed twice',
    async end(page) {
      await page.press('Enter');
      await page.press('Enter');
    },
  },
];

test('4 is not implemented, 3 is answered with the end notice, the last Enter ends the run and keeps its end however it is pressed, and Enter pressed afresh plays again', (t) =>
  harness.withGame(t, { viewport: harness.TALL }, async (page) => {
    await harness.playToMenu(page);
    await harness.enterLine(page, '4');
    let expected = TO_MENU + '4\n' + ANSWER_NOT_IMPLEMENTED + MENU;
    assert.equal(await harness.screenText(page), harness.shown(expected));
    assert.equal((await harness.enterLine(page, '3')).state, 'waiting');
    expected += '3\n' + ANSWER_REST + END_NOTICE;
    for (const { name, end } of endings) {
      assert.equal(await harness.screenText(page), harness.shown(expected), name);
      assert.ok(await harness.isHidden(page, '#run-over'));

      await end(page);
      await page.waitFor(() => document.body.dataset.state === 'over', null, 5000);
      assert.ok(await harness.isFocused(page, '#play-again'));
      // Once the offer is ready, the end is still there: no stray Enter
      // started a run.
      await playAgainReady(page);
      assert.equal((await harness.state(page)).state, 'over', name);
      assert.equal(await harness.screenText(page), harness.shown(expected), name);
      assert.equal(await runOverText(page), 'ゲームは終了しました。 タイトル画面からもう一度遊ぶ');

      await page.press('Enter');
      await harness.firstWait(page);
      assert.equal(await harness.screenText(page), harness.shown(TITLE_SCREEN), name);
      assert.ok(await harness.isHidden(page, '#run-over'));
      assert.ok(await harness.isFocused(page, '.xterm-helper-textarea'));
      // To the last wait again, the lines pasted at once: their echo first.
      const lines = '\n'.repeat(1 + PROLOGUE_PAGES.length) + '3\n';
      const before = await harness.state(page);
      await harness.paste(page, lines);
      await harness.settle(page, before);
      expected = [TITLE_SCREEN, lines, ...PROLOGUE_PAGES, SEPARATOR_LINE, MENU, ANSWER_REST, END_NOTICE].join('');
    }
  }));

test('"1 9" on one line at the menu ends both closing waits, as on a terminal', (t) =>
  harness.withGame(t, { viewport: harness.TALL }, async (page) => {
    await harness.playToMenu(page);
    assert.equal((await harness.enterLine(page, '1 9')).state, 'over');
    assert.equal(await harness.screenText(page), harness.shown(TO_MENU + '1 9\n' + ANSWER_EXPLORE + END_NOTICE));
  }));

// Each case starts at the title screen and ends with the screen it leaves.
// (How many waits a typed line ends is the typing table's, typing.test.mjs.)
const typingCases = [
  {
    name: 'a typed key alone ends no wait: the line goes to the game with its Enter',
    async keys(page) {
      const before = await harness.state(page);
      await typeAndWaitForEcho(page, 'a');
      assert.deepEqual(await harness.state(page), before, 'a typed key alone ends no wait');
      await page.press('Enter');
      await harness.settle(page, before);
    },
    // (The second page starts as after its own Enter.)
    screen: TITLE_SCREEN + 'a\n' + PROLOGUE_PAGES[0] + '\n' + PROLOGUE_PAGES[1],
  },
  {
    name: 'Backspace takes back a half-width or a full-width character',
    async keys(page) {
      await harness.playToMenu(page);
      await page.type('5');
      await page.press('Backspace');
      await harness.compose(page, 'あ');
      await page.press('Backspace');
      await harness.enterLine(page, '3');
    },
    screen: TO_MENU + '3\n' + ANSWER_REST + END_NOTICE,
  },
  {
    name: 'Backspace across a line that wrapped, also past the cell a wide character left empty, leaves the screen as the line now is',
    async keys(page) {
      await harness.playToMenu(page);
      const erase = async (count) => {
        for (let key = 0; key < count; ++key) {
          await page.press('Backspace');
        }
      };
      const line = 'x'.repeat(COLUMNS - 1);
      // Two characters onto the next row, and back across the wrap.
      await page.type(line + 'xyz');
      assert.equal(await harness.screenOf(page, TO_MENU + line + 'xyz'), harness.shown(TO_MENU + line + 'xyz'));
      await erase(3);
      assert.equal(await harness.screenOf(page, TO_MENU + line), harness.shown(TO_MENU + line));
      // A wide character in the last cell goes on to the next row and
      // leaves that cell empty; taking it and one more back crosses it.
      await harness.compose(page, 'ああ');
      assert.equal(await harness.screenOf(page, TO_MENU + line + 'ああ'), harness.shown(TO_MENU + line + 'ああ'));
      await erase(3);
      assert.equal(await harness.screenOf(page, TO_MENU + line.slice(1)), harness.shown(TO_MENU + line.slice(1)));
      // What is left on the screen is the line the game gets.
      await erase(COLUMNS);
      await harness.enterLine(page, '3');
    },
    screen: TO_MENU + '3\n' + ANSWER_REST + END_NOTICE,
  },
  {
    name: 'Ctrl-C with text selected copies it; without a selection it does nothing',
    async keys(page) {
      await page.evaluate(() => {
        window.copied = [];
        document.addEventListener('copy', (event) => window.copied.push(event.clipboardData.getData('text/plain')));
      });
      // A drag over the title's first row, past its end.
      const row = await page.evaluate((columns) => {
        const range = document.createRange();
        range.selectNodeContents(document.querySelector('.xterm-rows > div'));
        const { left, top, height } = range.getBoundingClientRect();
        return { left, y: top + height / 2, cell: document.querySelector('.xterm-screen').getBoundingClientRect().width / columns };
      }, COLUMNS);
      await page.mouseDrag({ x: row.left + 1, y: row.y }, { x: row.left + row.cell * 30, y: row.y });
      await page.press('Control+C');
      await page.waitFor(() => window.copied.length > 0, null, 5000);
      assert.deepEqual(await page.evaluate(() => window.copied), [TITLE_SCREEN.split('\n')[0]]);
      // A click takes the selection away (and turns no page); Ctrl-C then
      // copies nothing and types nothing: the Enter after it turns the page
      // as ever.
      const { x, y } = await harness.centreOf(page, '.xterm-screen');
      await page.click(x, y);
      assert.equal(await page.evaluate(() => window.copied.length), 1);
      await page.press('Control+C');
      await harness.enterLine(page);
      assert.ok((await page.evaluate(() => window.copied)).slice(1).every((text) => text === ''));
    },
    screen: TITLE_SCREEN + '\n' + PROLOGUE_PAGES[0],
  },
  {
    name: 'Ctrl-D on an empty line ends the input, and the game runs to its end',
    async keys(page) {
      const before = await harness.state(page);
      await page.press('Control+D');
      assert.equal((await harness.settle(page, before)).state, 'over');
    },
    // Each text after a wait starts as after its own Enter: the screen of
    // Enters down to the menu, and the end notice a row below.
    screen: `${TO_MENU}\n${END_NOTICE}`,
  },
];

for (const { name, keys, screen } of typingCases) {
  test(`typing as on a terminal: ${name}`, (t) =>
    harness.withGame(t, { viewport: harness.TALL }, async (page) => {
      await keys(page);
      assert.equal(await harness.screenText(page), harness.shown(screen));
    }));
}

test('a whole run at 40 columns: each line the game writes, laid out for them, is one row of the terminal, full-width characters two cells each', (t) =>
  harness.withGame(t, { viewport: { width: 450, height: 4000 }, init: [[harness.recordTranscript]] }, async (page) => {
    assert.equal(await page.evaluate(() => screenGeometry(document.getElementById('screen-box')).columns), 40);
    for (const line of STANDARD_RUN) {
      await harness.enterLine(page, line);
      const transcript = await harness.transcriptOf(page);
      // The whole run fits on the screen, row for row.
      assert.equal(await harness.screenText(page), harness.shown(transcript, Infinity), `after "${line}"`);
    }
    const transcript = await harness.transcriptOf(page);
    // (A rule is cut to the 40 columns.)
    const said = [TO_MENU, '3\n', ANSWER_REST, END_NOTICE].join('').replaceAll(SEPARATOR_LINE, `${SEPARATOR_LINE.slice(0, 40)}\n`);
    assert.equal(harness.letters(transcript), harness.letters(said), 'no text lost');
    // Each row as wide as its cells: a full-width character two.
    const rows = await page.evaluate(() =>
      Array.from(document.querySelectorAll('.xterm-rows > div'), (row) => {
        const range = document.createRange();
        range.selectNodeContents(row);
        return { text: row.textContent.replaceAll('\u00a0', ' ').trimEnd(), width: range.getBoundingClientRect().width };
      }).filter((row) => row.text !== ''),
    );
    const cellWidth = await page.evaluate(() => screenGeometry(document.getElementById('screen-box')).cellWidth);
    for (const row of rows) {
      assert.ok(harness.cellsOf(row.text) <= 40, `"${row.text}" in 40 columns`);
      assert.ok(Math.abs(row.width - harness.cellsOf(row.text) * cellWidth) < 1, `"${row.text}": ${row.width} px for ${harness.cellsOf(row.text)} cells of ${cellWidth} px`);
    }
  }));

test('a click anywhere around the game gives the keyboard back to the terminal', (t) =>
  harness.withGame(t, { viewport: harness.TALL }, async (page) => {
    await page.evaluate(() => document.activeElement.blur());
    // Beside the terminal, on no control.
    const beside = await page.evaluate(() => {
      const { left, top } = document.getElementById('screen-box').getBoundingClientRect();
      return { x: (document.querySelector('main').getBoundingClientRect().left + left) / 2, y: top + 20 };
    });
    await page.click(beside.x, beside.y);
    assert.ok(await harness.isFocused(page, '.xterm-helper-textarea'));
    await harness.enterLine(page);
    assert.equal(await harness.screenText(page), harness.shown(TITLE_SCREEN + '\n' + PROLOGUE_PAGES[0]));
  }));
