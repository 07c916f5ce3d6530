// What the page costs: one file of at most 1 MiB (the figure is printed), and
// no work at all while the game waits for the player, in each engine. Its time to the title
// screen is measured by web/bench.mjs.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { test } from 'node:test';

import { BUILT_PAGE, ENGINE, firstWait, openGame, withEngine } from './harness/index.mjs';

const MOST_BYTES = 1024 * 1024;

withEngine();

test('the page is one file of at most 1 MiB', () => {
  const bytes = statSync(BUILT_PAGE).size;
  console.log(`web page size: ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB, limit ${MOST_BYTES / 1024} KiB)`);
  assert.ok(bytes <= MOST_BYTES);
  const html = readFileSync(BUILT_PAGE, 'utf8');
  assert.doesNotMatch(html, /<(script|link|img|iframe)\b[^>]*\b(src|href)="(?!data:)/i, 'nothing is loaded from another file');
});

test('while the game waits for a key, nothing is scheduled: the wait is no loop', async () => {
  // Notes every timer, frame and message the page asks for.
  const count = () => {
    window.scheduled = [];
    window.unnotedTimeout = window.setTimeout;
    for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback', 'postMessage']) {
      const original = window[name];
      window[name] = function (...args) {
        window.scheduled.push(name);
        return original.apply(this, args);
      };
    }
  };
  const game = await openGame(BUILT_PAGE, { init: [[count]] });
  try {
    await firstWait(game.page);
    // Counted inside the page, from one script: a driver may schedule a
    // timer of its own for each script it runs there (WebKit's does).
    const during = await game.page.evaluate(async () => {
      const from = window.scheduled.length;
      await new Promise((second) => window.unnotedTimeout(second, 1000));
      return window.scheduled.slice(from);
    });
    console.log(`web page while waiting 1 s in ${ENGINE}: ${during.length} timers, frames or messages scheduled`);
    assert.deepEqual(during, []);
  } finally {
    await game.close();
  }
});
