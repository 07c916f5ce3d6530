// Makes the README's pictures of the web page: the built page opened from
// disk and played (the standard run of tests/transcripts/full_run.keys, a
// line at a time) to its end, captured with the page's offer to play again,
// or to the menu. On a desktop (1280×720) it is played to the end by
// keyboard, and so at 200 % zoom (a 640×360 window of two device pixels to a
// CSS pixel); on a phone held sideways (844×390, touch, two device pixels
// per CSS pixel) to the menu by taps on the text. On a touch screen it
// plays by taps, as a player of a phone novel game does: on the text to
// turn a page, on an option to choose it. It drives the page through the
// browser tests' harness, so the page must have been built (and npm ci
// run) in its build tree first.
//
// Usage: node tools/web_screenshot.mjs [--engine chromium|firefox|webkit]
//          [--size SIZE] [--forced-colors] [--color-scheme light|dark]
//          [--to-menu] [BUILT_PAGE [OUTPUT]]
// Without options it makes the README's pictures in Chromium, docs/web.png,
// docs/web-phone.png and docs/web-zoom.png; with --size, one picture (by
// default in the same file, or for the sizes the README shows not, in
// web-SIZE.png beside the built page), to look at the page in another
// engine, at another size, in the light scheme (the dark, as the README's
// terminal pictures are, unless --color-scheme says) or with the system's
// forced colours, at the end or (--to-menu) at the menu. The sizes:
// desktop, phone, zoom (the README's), upright (a phone held upright),
// sideways (667×375), small (568×320), zoom3 and zoom4 (1280×720 at 300 %
// and 400 %) and narrow (a 280 px touch screen).
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const { values, positionals } = parseArgs({
  options: {
    engine: { type: 'string', default: 'chromium' },
    size: { type: 'string' },
    'forced-colors': { type: 'boolean', default: false },
    'color-scheme': { type: 'string' },
    'to-menu': { type: 'boolean', default: false },
  },
  allowPositionals: true,
});
const builtPage = resolve(positionals[0] ?? join(root, 'build-web', 'varneshika.html'));
const SIZES = {
  desktop: { options: { viewport: { width: 1280, height: 720 } }, output: 'web.png' },
  phone: { options: { viewport: { width: 844, height: 390 }, touch: true, scale: 2 }, output: 'web-phone.png', toMenu: true },
  zoom: { options: { viewport: { width: 640, height: 360 }, scale: 2 }, output: 'web-zoom.png' },
  upright: { options: { viewport: { width: 390, height: 844 }, touch: true, scale: 2 } },
  sideways: { options: { viewport: { width: 667, height: 375 }, touch: true, scale: 2 } },
  small: { options: { viewport: { width: 568, height: 320 }, touch: true, scale: 2 } },
  zoom3: { options: { viewport: { width: 427, height: 240 }, scale: 3 } },
  zoom4: { options: { viewport: { width: 320, height: 180 }, scale: 4 } },
  narrow: { options: { viewport: { width: 280, height: 653 }, touch: true, scale: 2 } },
};
const sizes = values.size === undefined ? Object.keys(SIZES).filter((size) => SIZES[size].output !== undefined) : [values.size];
const schemes = [undefined, 'light', 'dark'];
if (!sizes.every((size) => size in SIZES) || (positionals[1] !== undefined && sizes.length > 1) || !schemes.includes(values['color-scheme'])) {
  console.error(
    `usage: node tools/web_screenshot.mjs [--engine E] [--size ${Object.keys(SIZES).join('|')}] [--forced-colors] [--color-scheme light|dark] [--to-menu] [BUILT_PAGE [OUTPUT]]`,
  );
  process.exit(2);
}

const harness = pathToFileURL(join(dirname(builtPage), 'web', 'tests', 'harness', 'index.mjs')).href;
// The texts as the build wrote them, where the harness finds the menu's options.
process.env.VARNESHIKA_TEXTS ??= join(dirname(builtPage), 'generated', 'texts.json');
const { asEngineCan, centreOf, enterLine, firstWait, fitted, launch, openGame, optionPlace, settle, state } = await import(harness);
const keys = readFileSync(join(root, 'tests', 'transcripts', 'full_run.keys'), 'utf8').split('\n').slice(0, -1);

// Where a mark says more follows, the rest is shown first, by the tap or
// the Enter that shows it.
async function showRest(page, touch) {
  if (await page.evaluate(() => !document.getElementById('more').hidden)) {
    const { x, y } = await centreOf(page, '#terminal');
    await (touch ? page.tap(x, y) : page.press('Enter'));
    await page.waitFor(() => document.getElementById('more').hidden, null, 5000);
  }
}

// A tap on the text for an empty line, on the option for a number.
async function tapLine(page, line) {
  const before = await state(page);
  const { x, y } = line === '' ? await centreOf(page, '#terminal') : await optionPlace(page, line);
  await page.tap(x, y);
  return settle(page, before);
}

const browser = await launch(values.engine);
try {
  for (const size of sizes) {
    const output = resolve(positionals[1] ?? (SIZES[size].output ? join(root, 'docs', SIZES[size].output) : join(dirname(builtPage), `web-${size}.png`)));
    const { options, note } = asEngineCan({ ...SIZES[size].options, forcedColors: values['forced-colors'], colorScheme: values['color-scheme'] ?? 'dark' });
    const { touch } = options;
    const game = await openGame(builtPage, options);
    const { page } = game;
    await firstWait(page);
    // To the menu: the run's Enters before its first answer there.
    const toMenu = SIZES[size].toMenu || values['to-menu'];
    const lines = toMenu ? keys.slice(0, keys.findIndex((line) => line !== '')) : keys;
    for (const line of lines) {
      await showRest(page, touch);
      await (touch ? tapLine(page, line) : enterLine(page, line));
    }
    if (!toMenu) {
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
