// Measures the web page as a player meets it: its size, and its time to the
// title screen (from the start of opening it from disk until the title's last
// line is painted) over several openings in headless Chromium, beside the
// goals, and beside the least a page can take: a plain HTML page with the
// same title text in it, opened and watched the same way, in the same run.
// Fails only when the page could not be measured, not on the figures: times
// depend on the machine.
// Usage: node bench.mjs BUILT_PAGE   (with VARNESHIKA_TEXTS set)
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { gameTexts, launch, openGame } from './tests/harness/index.mjs';

const builtPage = process.argv[2];
const OPENINGS = 7;

// Notes the moment the title screen's last line is in the page (among the
// terminal's painted rows, or in the plain page's text).
function watchForTitle(line) {
  new MutationObserver((_, observer) => {
    const rows = document.querySelector('.xterm-rows') ?? document.body;
    if (rows !== null && rows.textContent.replaceAll('\u00a0', ' ').includes(line)) {
      window.titleShownAt = performance.now();
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

const { TITLE_SCREEN } = gameTexts().texts;
const title = TITLE_SCREEN.split('\n').at(-2);
const escaped = TITLE_SCREEN.replace(/[&<>]/g, (character) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[character]);
const folder = mkdtempSync(join(tmpdir(), 'varneshika-bench-'));
const plainPage = join(folder, 'plain.html');
writeFileSync(plainPage, `<!doctype html>\n<html lang="ja">\n<meta charset="utf-8">\n<title>title</title>\n<pre>${escaped}</pre>\n</html>\n`);
const plainBytes = statSync(plainPage).size;

async function timesToTitle(page) {
  const times = [];
  for (let opening = 0; opening < OPENINGS; ++opening) {
    const game = await openGame(page, { init: [[watchForTitle, title]] });
    try {
      await game.page.waitFor(() => window.titleShownAt !== undefined, null, 10000);
      times.push(await game.page.evaluate(() => window.titleShownAt));
    } finally {
      await game.close();
    }
  }
  return times.sort((a, b) => a - b);
}

const browser = await launch();
let times;
let plainTimes;
try {
  times = await timesToTitle(builtPage);
  plainTimes = await timesToTitle(plainPage);
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}

const bytes = statSync(builtPage).size;
const row = (figure, value, plain, goal) =>
  console.log(`| ${figure.padEnd(38)} | ${String(value).padStart(12)} | ${String(plain).padStart(12)} | ${goal.padEnd(16)} |`);
row('figure', 'page', 'plain page', 'goal');
row('-'.repeat(38), '-'.repeat(12), '-'.repeat(12), '-'.repeat(16));
row('size, bytes', bytes, plainBytes, 'at most 1048576');
row(`time to title, ms (median of ${OPENINGS})`, times[OPENINGS >> 1].toFixed(0), plainTimes[OPENINGS >> 1].toFixed(0), 'at most 1000');
row('time to title, ms (slowest)', times.at(-1).toFixed(0), plainTimes.at(-1).toFixed(0), '(shown)');
