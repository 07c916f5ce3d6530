// Measures the web page as a player meets it: its size, and its time to the
// title screen (from the start of opening it from disk until the title's last
// line is painted) over several openings in headless Chromium, beside the
// goals. Fails only when the page could not be measured, not on the figures:
// times depend on the machine.
// Usage: node bench.mjs BUILT_PAGE   (with VARNESHIKA_TEXTS set)
import { statSync } from 'node:fs';

import { gameTexts, launch, openGame } from './tests/harness.mjs';

const builtPage = process.argv[2];
const OPENINGS = 7;

// Notes the moment the title screen's last line is among the painted rows.
function watchForTitle(line) {
  new MutationObserver((_, observer) => {
    const rows = document.querySelector('.xterm-rows');
    if (rows !== null && rows.textContent.replaceAll('\u00a0', ' ').includes(line)) {
      window.titleShownAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

const title = gameTexts().texts.TITLE_SCREEN.split('\n').at(-2);
const browser = await launch();
const times = [];
try {
  for (let opening = 0; opening < OPENINGS; ++opening) {
    const game = await openGame(browser, builtPage, { beforeLoad: (page) => page.addInitScript(watchForTitle, title) });
    try {
      await game.page.waitForFunction(() => window.titleShownAt !== undefined, null, { timeout: 10000 });
      times.push(await game.page.evaluate(() => window.titleShownAt));
    } finally {
      await game.close();
    }
  }
} finally {
  await browser.close();
}

times.sort((a, b) => a - b);
const bytes = statSync(builtPage).size;
const row = (figure, value, goal) => console.log(`| ${figure.padEnd(38)} | ${String(value).padStart(12)} | ${goal.padEnd(16)} |`);
row('figure', 'page', 'goal');
row('-'.repeat(38), '-'.repeat(12), '-'.repeat(16));
row('size, bytes', bytes, 'at most 1048576');
row(`time to title, ms (median of ${OPENINGS})`, times[OPENINGS >> 1].toFixed(0), 'at most 1000');
row('time to title, ms (slowest)', times.at(-1).toFixed(0), '(shown)');
