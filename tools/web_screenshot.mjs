// Makes the README's picture of the web page: the built page opened from disk
// in headless Chromium, played by keyboard to its end (the standard run of
// tests/transcripts/full_run.keys, a line at a time), and captured with the
// page's offer to play again. It drives the page through the browser tests' harness, so the page
// must have been built (and npm ci run) in its build tree first.
// Usage: node tools/web_screenshot.mjs [BUILT_PAGE [OUTPUT]]
//        (default build-web/varneshika.html and docs/web.png)
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const builtPage = resolve(process.argv[2] ?? join(root, 'build-web', 'varneshika.html'));
const output = resolve(process.argv[3] ?? join(root, 'docs', 'web.png'));

const harness = pathToFileURL(join(dirname(builtPage), 'web', 'tests', 'harness.mjs')).href;
const { enterLine, firstWait, launch, openGame } = await import(harness);

const browser = await launch();
try {
  const game = await openGame(browser, builtPage, { viewport: { width: 1000, height: 760 } });
  const { page } = game;
  await firstWait(page);
  const keys = readFileSync(join(root, 'tests', 'transcripts', 'full_run.keys'), 'utf8');
  for (const line of keys.split('\n').slice(0, -1)) {
    await enterLine(page, line);
  }
  await page.screenshot({ path: output });
  if (game.faults.length > 0) {
    throw new Error(game.faults.join('\n'));
  }
  await game.close();
} finally {
  await browser.close();
}
console.log(`picture in ${output}`);
