// Makes the README's pictures of the web page: the built page opened from
// disk and played (the standard run of tests/transcripts/full_run.keys, a
// line at a time) to its end, captured with the page's offer to play again,
// or to the menu. On a desktop (1280×720) it is played to the end by
// keyboard, and so at 200 % zoom (a 640×360 window of two device pixels to a
// CSS pixel); on a phone held sideways (844×390, touch, two device pixels
// per CSS pixel) to the menu by touch alone, on the screen's keys. It drives
// the page through the browser tests' harness, so the page must have been
// built (and npm ci run) in its build tree first.
//
// Usage: node tools/web_screenshot.mjs [--engine chromium|firefox|webkit]
//          [--size SIZE] [--forced-colors] [BUILT_PAGE [OUTPUT]]
// Without options it makes the README's pictures in Chromium, docs/web.png,
// docs/web-phone.png and docs/web-zoom.png; with --size, one picture (by
// default in the same file, or for the sizes the README shows not, in
// web-SIZE.png beside the built page), to look at the page in another
// engine, at another size or with the system's forced colours. The sizes:
// desktop, phone, zoom (the README's), upright (a phone held upright, to
// the end by touch), zoom4 (1280×800 at 400 %, to the end) and narrow (a
// 280 px touch screen, to the end).
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { values, positionals } = parseArgs({
  options: { engine: { type: 'string', default: 'chromium' }, size: { type: 'string' }, 'forced-colors': { type: 'boolean', default: false } },
  allowPositionals: true,
});
const builtPage = resolve(positionals[0] ?? join(root, 'build-web', 'varneshika.html'));
const SIZES = {
  desktop: { options: { viewport: { width: 1280, height: 720 } }, output: 'web.png' },
  phone: { options: { viewport: { width: 844, height: 390 }, touch: true, scale: 2 }, output: 'web-phone.png', toMenu: true },
  zoom: { options: { viewport: { width: 640, height: 360 }, scale: 2 }, output: 'web-zoom.png' },
  upright: { options: { viewport: { width: 390, height: 844 }, touch: true, scale: 2 } },
  zoom4: { options: { viewport: { width: 320, height: 200 }, scale: 4 } },
  narrow: { options: { viewport: { width: 280, height: 653 }, touch: true, scale: 2 } },
};
const sizes = values.size === undefined ? Object.keys(SIZES).filter((size) => SIZES[size].output !== undefined) : [values.size];
if (!sizes.every((size) => size in SIZES) || (positionals[1] !== undefined && sizes.length > 1)) {
  console.error('usage: node tools/web_screenshot.mjs [--engine E] [--size desktop|phone|zoom] [--forced-colors] [BUILT_PAGE [OUTPUT]]');
  process.exit(2);
}

const harness = pathToFileURL(join(dirname(builtPage), 'web', 'tests', 'harness', 'index.mjs')).href;
const { asEngineCan, enterLine, firstWait, fitted, launch, openGame, settle, state, tapKey } = await import(harness);
const keys = readFileSync(join(root, 'tests', 'transcripts', 'full_run.keys'), 'utf8').split('\n').slice(0, -1);

// Types a line on the screen's keys, and Enter.
async function tapLine(page, line) {
  const before = await state(page);
  for (const key of [...line, 'Enter']) {
    await tapKey(page, key);
  }
  return settle(page, before);
}

const browser = await launch(values.engine);
try {
  for (const size of sizes) {
    const output = resolve(positionals[1] ?? (SIZES[size].output ? join(root, 'docs', SIZES[size].output) : join(dirname(builtPage), `web-${size}.png`)));
    const { options, note } = asEngineCan({ ...SIZES[size].options, forcedColors: values['forced-colors'] });
    const { touch } = options;
    const game = await openGame(builtPage, options);
    const { page } = game;
    await firstWait(page);
    // To the menu: the run's Enters before its first answer there.
    const lines = SIZES[size].toMenu ? keys.slice(0, keys.findIndex((line) => line !== '')) : keys;
    for (const line of lines) {
      await (touch ? tapLine(page, line) : enterLine(page, line));
    }
    if (!SIZES[size].toMenu) {
      // With the offer to play again ready for a key.
      await page.waitFor(() => document.getElementById('play-again').getAttribute('aria-disabled') === null, null, 5000);
    }
    await fitted(page);
    await page.screenshot(output);
    const { faults } = await game.check();
    await game.close();
    if (faults.length > 0) {
      throw new Error(faults.join('\n'));
    }
    console.log(`picture in ${output}${note}${game.unmet ? ` (${game.unmet})` : ''}`);
  }
} finally {
  await browser.close();
}
