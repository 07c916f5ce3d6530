// Measures the web page as a visitor meets it, in Chromium and in Firefox:
// its size; the moment its title screen is painted, beside a plain HTML page
// that holds the same text, the least a page can take, opened and watched
// the same way in the same run; the moment the game takes an Enter (it waits
// at the title screen); and the longest task while a paste of a million line
// breaks is taken. Times are from the start of opening the page from disk,
// the median of several openings. Prints the figures as Markdown tables,
// beside their goals, and with VARNESHIKA_BENCH_DOC (docs/benchmarks.md)
// puts them into its section "web" too (with VARNESHIKA_BENCH_DOC_TOOL,
// tools/bench_doc.py). Fails only when
// the page could not be measured, not on the figures: times depend on the
// machine.
// Usage: node bench.mjs BUILT_PAGE   (with VARNESHIKA_TEXTS set)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { firstWait, gameTexts, launch, openGame, paste, settle, state, watchTasks } from './tests/harness/index.mjs';

const builtPage = process.argv[2];
const OPENINGS = 9;
const ENGINES = { chromium: 'Chromium', firefox: 'Firefox' };
const PASTED_LINE_BREAKS = 1_000_000;

// Notes, in window.benchmark, when the title screen's last line is first
// shown (in the terminal's rows or in a <pre> of the page), when the page
// first paints text (its first contentful paint), and when the game first
// waits for the player.
function watch(line) {
  const noted = (window.benchmark = { shownAt: null, firstPaintAt: null, frameAfterShown: null, waitingAt: null });
  const shown = () =>
    Array.from(document.querySelectorAll('.xterm-rows, pre')).some(
      (element) => element.textContent.replaceAll('\u00a0', ' ').includes(line) && element.checkVisibility({ visibilityProperty: true }),
    );
  new MutationObserver((_, observer) => {
    if (noted.shownAt === null && document.body !== null && shown()) {
      noted.shownAt = performance.now();
      requestAnimationFrame(() => (noted.frameAfterShown = performance.now()));
    }
    if (noted.waitingAt === null && document.body?.dataset.state === 'waiting') {
      noted.waitingAt = performance.now();
    }
    if (noted.shownAt !== null && (noted.waitingAt !== null || document.body?.dataset.state === undefined)) {
      observer.disconnect();
    }
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['data-state', 'hidden', 'class'] });
  new PerformanceObserver((entries) => {
    for (const entry of entries.getEntries()) {
      if (entry.name === 'first-contentful-paint') {
        noted.firstPaintAt ??= entry.startTime;
      }
    }
  }).observe({ type: 'paint', buffered: true });
}

// The moment the title was painted: the first paint, where the title was
// in it; else the frame after the title was shown.
function titlePaintedAt({ shownAt, firstPaintAt, frameAfterShown }) {
  return firstPaintAt !== null && firstPaintAt >= shownAt ? firstPaintAt : frameAfterShown;
}

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

const { TITLE_SCREEN } = gameTexts().texts;
const title = TITLE_SCREEN.split('\n').at(-2);
const escaped = TITLE_SCREEN.replace(/[&<>]/g, (character) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[character]);
const folder = mkdtempSync(join(tmpdir(), 'varneshika-bench-'));
const plainPage = join(folder, 'plain.html');
writeFileSync(plainPage, `<!doctype html>\n<html lang="ja">\n<meta charset="utf-8">\n<title>title</title>\n<pre>${escaped}</pre>\n</html>\n`);
const plainBytes = statSync(plainPage).size;

// One opening of `page`: { painted, waiting } in ms (waiting null for the
// plain page, which has no game).
async function opening(page, game) {
  const opened = await openGame(page, { init: [[watch, title]] });
  try {
    await opened.page.waitFor(
      (isGame) => {
        const noted = window.benchmark;
        return noted.frameAfterShown !== null && noted.firstPaintAt !== null && (!isGame || noted.waitingAt !== null);
      },
      game,
      10000,
    );
    const noted = await opened.page.evaluate(() => window.benchmark);
    return { painted: titlePaintedAt(noted), waiting: noted.waitingAt };
  } finally {
    await opened.close();
  }
}

// `OPENINGS` openings of the page and of the plain page, taken in turn, so
// that both meet the machine as it is: the medians.
async function openings() {
  const page = [];
  const plain = [];
  for (let times = 0; times < OPENINGS; ++times) {
    page.push(await opening(builtPage, true));
    plain.push(await opening(plainPage, false));
  }
  return {
    page: { painted: median(page.map((each) => each.painted)), waiting: median(page.map((each) => each.waiting)) },
    plain: { painted: median(plain.map((each) => each.painted)) },
  };
}

// A paste of `count` line breaks at the title screen, as the clipboard
// hands it to the terminal; returns how long the page's tasks took until
// the game waits again (watchTasks: { gap, task }), in ms.
async function longestTaskOfPaste(count) {
  const opened = await openGame(builtPage);
  try {
    const { page } = opened;
    await firstWait(page);
    const before = await state(page);
    const tasks = await watchTasks(page);
    await paste(page, '\n', count);
    await settle(page, before, 60000);
    return await tasks();
  } finally {
    await opened.close();
  }
}

const figures = {};
try {
  for (const engine of Object.keys(ENGINES)) {
    const browser = await launch(engine);
    try {
      figures[engine] = { ...(await openings()), pasted: await longestTaskOfPaste(PASTED_LINE_BREAKS) };
    } finally {
      await browser.close();
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

const row = (...cells) => `| ${cells.map((cell, index) => String(cell)[index === 0 || index === cells.length - 1 ? 'padEnd' : 'padStart']([64, 10, 10, 7, 22][index])).join(' | ')} |`;
const lines = [row('figure', 'page', 'plain', 'ratio', 'goal'), row('-'.repeat(64), '-'.repeat(10), '-'.repeat(10), '-'.repeat(7), '-'.repeat(22))];
lines.push(row('size, bytes', statSync(builtPage).size, plainBytes, '', 'at most 1048576'));
for (const [engine, name] of Object.entries(ENGINES)) {
  const { page, plain, pasted } = figures[engine];
  lines.push(row(`${name}: title painted, ms (median of ${OPENINGS})`, page.painted.toFixed(0), plain.painted.toFixed(0), (page.painted / plain.painted).toFixed(2), 'at most 1.5 x plain'));
  lines.push(row(`${name}: Enter taken, ms (median of ${OPENINGS})`, page.waiting.toFixed(0), '', '', 'at most 1000'));
  // The engine's own timing of its tasks where it has one, else the
  // longest gap between two turns of its event loop, which may be two tasks.
  const longest = pasted.task ?? pasted.gap;
  lines.push(row(`${name}: longest ${pasted.task === null ? 'gap between turns' : 'task'}, 10^6 line breaks pasted, ms`, pasted.task === 0 ? '< 50' : longest.toFixed(0), '', '', 'at most 100'));
}
const tables = lines.join('\n') + '\n';
process.stdout.write(tables);
if (process.env.VARNESHIKA_BENCH_DOC) {
  execFileSync('python3', [process.env.VARNESHIKA_BENCH_DOC_TOOL, process.env.VARNESHIKA_BENCH_DOC, 'web'], { input: tables, stdio: ['pipe', 'inherit', 'inherit'] });
}
