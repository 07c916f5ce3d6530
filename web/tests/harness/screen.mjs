// Reading the terminal on the page: its rows as painted, the text a
// terminal of the game's columns shows, waiting for the rows to change, to
// show a text, or for the terminal to be fitted, and where things are on
// the page.
import { gameTexts } from './texts.mjs';

// What the terminal shows, row by row as painted, with the blanks at the end
// of each row and the empty rows at the bottom left out.
export async function screenText(page) {
  const rows = await page.evaluate(() => Array.from(document.querySelectorAll('.xterm-rows > div'), (div) => div.textContent));
  return shown(rows.join('\n').replaceAll('\u00a0', ' '), Infinity);
}

// The cells a character takes on a terminal: two for the wide and full-width
// East Asian characters the game's texts and the tests use, one for others.
function cells(character) {
  return /[\u1100-\u115f\u2e80-\u303e\u3040-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/u.test(character) ? 2 : 1;
}

// The cells a row of text takes on a terminal.
export function cellsOf(text) {
  let count = 0;
  for (const character of text) {
    count += cells(character);
  }
  return count;
}

// A text as a terminal of `columns` columns shows it (the game's own, by
// default): each line wrapped at the last column, where a wide character
// that does not fit goes on to the next row. Compared as screenText is.
export function shown(text, columns = gameTexts().columns) {
  const rows = [];
  for (const line of text.split('\n')) {
    let row = '';
    let width = 0;
    for (const character of line) {
      const wide = cells(character);
      if (width + wide > columns) {
        rows.push(row);
        row = '';
        width = 0;
      }
      row += character;
      width += wide;
    }
    rows.push(row);
  }
  return rows
    .map((row) => row.trimEnd())
    .join('\n')
    .replace(/\n+$/, '');
}

// What the terminal's rows hold now, as one text.
export function rowsNow(page) {
  return page.evaluate(() => document.querySelector('.xterm-rows').textContent);
}

// Does `act` (what a player does: keys, a tap, a drag), then waits until
// the terminal's rows change from what they were before it.
export async function untilRowsChange(page, act) {
  const before = await rowsNow(page);
  await act();
  await page.waitFor((shownBefore) => document.querySelector('.xterm-rows').textContent !== shownBefore, before, 5000);
}

// Waits up to 5 s until the rows painted, from the row `from` on, are the
// `rows` given (as screenText reads them); returns the screen then.
export async function untilRowsAre(page, from, rows) {
  await page.waitFor(
    ([first, wanted]) => {
      const painted = Array.from(document.querySelectorAll('.xterm-rows > div'), (row) => row.textContent.replaceAll('\u00a0', ' ').trimEnd());
      return wanted.every((row, index) => painted[first + index] === row);
    },
    [from, rows],
    5000,
  );
  return screenText(page);
}

// Waits up to 5 s for the screen to show `text` (as a terminal shows it),
// and returns what it shows then.
export async function screenOf(page, text) {
  const wanted = shown(text);
  await page
    .waitFor(
      (expected) => {
        const rows = Array.from(document.querySelectorAll('.xterm-rows > div'), (row) => row.textContent.replaceAll('\u00a0', ' ').trimEnd());
        return rows.join('\n').replace(/\n+$/, '') === expected;
      },
      wanted,
      5000,
    )
    .catch(() => {});
  return screenText(page);
}

// Waits until the terminal is fitted to its room as it is now, with what it
// shows laid out for it and painted: as the page says (<body data-fitted>,
// the room's size it was fitted to).
export async function fitted(page) {
  await page.waitFor(
    () => {
      const { width, height } = document.getElementById('screen-box').getBoundingClientRect();
      return document.body.dataset.fitted === `${width}×${height}`;
    },
    null,
    5000,
  );
}

// The middle of the first element that `selector` names, in CSS pixels of
// the page's viewport.
export function centreOf(page, selector) {
  return page.evaluate((wanted) => {
    const box = document.querySelector(wanted).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, selector);
}

export async function isFocused(page, selector) {
  return page.evaluate((wanted) => document.activeElement === document.querySelector(wanted), selector);
}

// Whether the element takes no room on the page (or is not there).
export function isHidden(page, selector) {
  return page.evaluate((wanted) => {
    const element = document.querySelector(wanted);
    const box = element?.getBoundingClientRect();
    return element === null || box.width === 0 || box.height === 0 || getComputedStyle(element).visibility === 'hidden';
  }, selector);
}
