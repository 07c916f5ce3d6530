// Playing the page: where the run is, waiting for the game to wait again,
// and the ways a player gives it a line: keys, an input method, input
// events alone, the screen's keys, the menu's options on the screen.
import { centreOf, fitted, untilRowsChange } from './screen.mjs';
import { gameTexts } from './texts.mjs';

// Where the run is, as the page's body says: { state, waits }.
export function state(page) {
  return page.evaluate(() => ({ state: document.body.dataset.state, waits: Number(document.body.dataset.waits) }));
}

// Waits until the game waits for the player again (with its texts on the
// screen) or its run is over, and then until the terminal is fitted to its
// room (which a line typed may change: the hint goes, the end's line comes),
// with what it shows laid out for it. Waits up to `timeout` ms.
export async function settle(page, before, timeout = 5000) {
  await page.waitFor(
    (waits) => {
      const { state: now, waits: count } = document.body.dataset;
      return (now === 'waiting' && Number(count) > waits) || now === 'over';
    },
    before.waits,
    timeout,
  );
  await fitted(page);
  return state(page);
}

// Types a line (keys as a player presses them) and Enter, then waits for the
// game to take it.
export async function enterLine(page, text = '') {
  const before = await state(page);
  if (text !== '') {
    await page.type(text);
  }
  await page.press('Enter');
  return settle(page, before);
}

// Types text through an input method, as Japanese is typed: composed, then
// committed. Returns once the terminal has echoed it.
export function compose(page, text) {
  return untilRowsChange(page, () => page.compose(text));
}

// Types a line through input events alone, as a soft keyboard may, ended by
// a line break, then waits for the game to take it.
export async function insertLine(page, text = '') {
  const before = await state(page);
  await page.insertText(`${text}\n`);
  return settle(page, before);
}

// Waits for the first wait of a run: the title screen on the screen.
export async function firstWait(page) {
  await page.waitFor(() => document.body.dataset.state === 'waiting', null, 5000);
}

// Gives an empty line at every wait before the menu, each through
// `enter(page)`: Enter on the keyboard unless it says otherwise.
export async function playToMenu(page, enter = enterLine) {
  for (let wait = 0; wait < 1 + gameTexts().texts.PROLOGUE_PAGES.length; ++wait) {
    await enter(page);
  }
}

// The screen's keys, in the order they are on the page, by what they type.
const DIGIT_KEYS = '12345670';

// Taps the screen's key that types `key`: "Enter", "Backspace" or a digit.
export async function tapKey(page, key) {
  const { x, y } = await centreOf(page, key.length === 1 ? `#keys button:nth-child(${DIGIT_KEYS.indexOf(key) + 1})` : `#keys [data-key="${key}"]`);
  await page.tap(x, y);
}

// Where the menu's option `number` is on the screen now: the middle of its
// text in the terminal's rows, in CSS pixels of the viewport; null where it
// is not on the screen.
export function optionPlace(page, number) {
  const option = gameTexts()
    .texts.MENU_OPTIONS.trim()
    .split('\u3000')
    .find((each) => each.startsWith(`${number}.`));
  return page.evaluate((wanted) => {
    for (const row of document.querySelectorAll('.xterm-rows > div')) {
      const at = row.textContent.replaceAll('\u00a0', ' ').indexOf(wanted);
      if (at === -1) {
        continue;
      }
      // The range of its characters, across the row's text nodes.
      const range = document.createRange();
      const walk = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
      let seen = 0;
      let started = false;
      for (let node = walk.nextNode(); node !== null; node = walk.nextNode()) {
        if (!started && seen + node.data.length > at) {
          range.setStart(node, at - seen);
          started = true;
        }
        if (started && seen + node.data.length >= at + wanted.length) {
          range.setEnd(node, at + wanted.length - seen);
          break;
        }
        seen += node.data.length;
      }
      const box = range.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }
    return null;
  }, option);
}

// Pastes `count` copies of `text` into the terminal, as the clipboard hands
// a paste to it (a paste event on its input), built inside the page. (The
// event's data is its own property: Firefox makes an event's clipboard
// data anew, empty.)
export function paste(page, text, count = 1) {
  return page.evaluate(
    ([piece, times]) => {
      const clipboardData = new DataTransfer();
      clipboardData.setData('text/plain', piece.repeat(times));
      const event = new ClipboardEvent('paste', { bubbles: true, cancelable: true });
      Object.defineProperty(event, 'clipboardData', { value: clipboardData });
      document.querySelector('.xterm-helper-textarea').dispatchEvent(event);
    },
    [text, count],
  );
}

// Starts noting how long the page's tasks take: the longest gap between
// two turns of its event loop, as a message the page sends itself finds
// them (at least as long as the longest task between, maybe two tasks
// together), and, where the engine times its long tasks (over 50 ms:
// Chromium), the longest of those, else null. Returns a function that
// stops and gives { gap, task }, in ms (task 0: none over 50 ms).
export async function watchTasks(page) {
  await page.evaluate(() => {
    const channel = new MessageChannel();
    let last = performance.now();
    const noted = (window.tasksNoted = { gap: 0, task: null, watching: true });
    channel.port1.onmessage = () => {
      const now = performance.now();
      noted.gap = Math.max(noted.gap, now - last);
      last = now;
      if (noted.watching) {
        channel.port2.postMessage(null);
      }
    };
    channel.port2.postMessage(null);
    if (PerformanceObserver.supportedEntryTypes.includes('longtask')) {
      noted.task = 0;
      noted.observer = new PerformanceObserver((entries) => {
        for (const entry of entries.getEntries()) {
          noted.task = Math.max(noted.task, entry.duration);
        }
      });
      noted.observer.observe({ type: 'longtask' });
    }
  });
  return () =>
    page.evaluate(() => {
      const noted = window.tasksNoted;
      noted.watching = false;
      noted.observer?.disconnect();
      return { gap: noted.gap, task: noted.task };
    });
}
