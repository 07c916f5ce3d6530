// Opens the built page as a player gets it, in one of three browser engines,
// each Debian's own and each with a driver of its own (chromium.mjs,
// firefox.mjs, webkit.mjs). The page is copied alone into an empty folder and
// opened from disk, with every other request refused where the engine lets a
// driver refuse it.
//
// Every engine is driven through one driver, so that a test is written once:
// keys (pressed, or held down and let go), text through input events alone,
// taps and drags, the screen's rows, scripts, screenshots. What an engine cannot do is in `can`, and a test that
// needs it is skipped there, saying why (skipUnless).
import assert from 'node:assert/strict';
import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { pathToFileURL } from 'node:url';

import { chromium } from './chromium.mjs';
import { firefox } from './firefox.mjs';
import { firstWait } from './play.mjs';
import { removeFolder, temporaryFolder } from './processes.mjs';
import { webkit } from './webkit.mjs';

const engines = { chromium, firefox, webkit };
export const ENGINES = Object.keys(engines);
// The built page that a test file runs against: its first argument.
export const BUILT_PAGE = process.argv[2];
// The engine this test run drives: its second argument.
export const ENGINE = process.argv[3] ?? 'chromium';

// The engine started (launch), and its name.
let engine = null;
let engineName = ENGINE;

// What each engine's driver can do beyond keys, clicks and scripts.
//   touch: touch events, and a primary pointer that is coarse
//   scale: a device pixel ratio other than 1 (phones, 200 % zoom)
//   forcedColors: the system's forced colours (high contrast)
//   colorScheme: the system's light or dark scheme, as the page is asked
//   refuseRequests: every request but the page's own is refused
//   inputMethod: an input method's composition and inserted text, sent by the
//     browser itself; without it the tests dispatch the same input events
//     from a script
const CAN = {
  chromium: { touch: true, scale: true, forcedColors: true, colorScheme: true, refuseRequests: true, inputMethod: true },
  firefox: { touch: true, scale: true, forcedColors: true, colorScheme: true, refuseRequests: true, inputMethod: false },
  webkit: { touch: false, scale: false, forcedColors: false, colorScheme: false, refuseRequests: true, inputMethod: false },
};
const CANNOT = {
  touch: 'has no touch here: a tap arrives as a click',
  scale: 'sets no device pixel ratio or zoom here (its driver cannot)',
  forcedColors: 'has no forced colours',
  colorScheme: 'is asked for no colour scheme here (its driver cannot)',
  refuseRequests: 'refuses no request',
  inputMethod: 'has no input method its driver can use',
};

// A test's options for node:test: skipped, with the reason, where this
// engine lacks one of `needs`.
export function skipUnless(...needs) {
  const missing = needs.find((need) => !CAN[ENGINE]?.[need]);
  return missing === undefined ? {} : { skip: `${ENGINE} ${CANNOT[missing]}` };
}

// `options` (as openGame takes them) as far as the engine can open a page
// with them: without touch and at a scale of 1 where it has neither, and a
// note for the test's name that says what was left out and why ('' where
// nothing was).
export function asEngineCan(options) {
  const can = CAN[engineName];
  const met = { ...options };
  const left = [];
  if (met.touch && !can.touch) {
    met.touch = false;
    left.push(`without touch: ${engineName} ${CANNOT.touch}`);
  }
  if ((met.scale ?? 1) !== 1 && !can.scale) {
    met.scale = 1;
    left.push(`at a scale of 1: ${engineName} ${CANNOT.scale}`);
  }
  return { options: met, note: left.length === 0 ? '' : ` (${left.join('; ')})` };
}

// Text through input events alone, as a soft keyboard or an input method
// sends it, with no key event: dispatched at the terminal's input from a
// script, in an engine whose driver cannot make the browser send them.
function dispatchInput(text) {
  const input = document.querySelector('.xterm-helper-textarea');
  for (const piece of text.match(/\n|[^\n]+/g) ?? []) {
    const inputType = piece === '\n' ? 'insertLineBreak' : 'insertText';
    const data = piece === '\n' ? null : piece;
    input.dispatchEvent(new InputEvent('beforeinput', { inputType, data, bubbles: true, cancelable: true }));
    input.dispatchEvent(new InputEvent('input', { inputType, data, bubbles: true }));
  }
}

// An input method's composition, committed, dispatched the same way: the
// text is in the input while it is composed.
function dispatchComposition(text) {
  const input = document.querySelector('.xterm-helper-textarea');
  input.dispatchEvent(new CompositionEvent('compositionstart', { data: '', bubbles: true }));
  input.value += text;
  input.dispatchEvent(new CompositionEvent('compositionupdate', { data: text, bubbles: true }));
  input.dispatchEvent(new InputEvent('input', { inputType: 'insertCompositionText', data: text, isComposing: true, bubbles: true }));
  input.dispatchEvent(new CompositionEvent('compositionend', { data: text, bubbles: true }));
}

// The engine of this run (or `name`), started once.
export async function launch(name = ENGINE) {
  if (!ENGINES.includes(name)) {
    throw new Error(`no engine named ${name}; the engines are ${ENGINES.join(', ')}`);
  }
  engineName = name;
  engine ??= await engines[name]();
  return {
    engine: name,
    close: async () => {
      const running = engine;
      engine = null;
      await running?.close();
    },
  };
}

// The page in a fresh folder of its own, opened in a fresh page of the
// engine. `faults` gathers script errors and error messages, `requests` every
// URL the page asked for (where the driver sees them), and every breach of
// the page's policy it reports. Options: viewport
// (CSS pixels), touch (a phone's finger), scale (device pixels per CSS
// pixel: 2 for a phone, or for 200 % zoom), forcedColors, colorScheme
// ('light' or 'dark'; the engine's own if not given), javaScript, and
// init: [function, argument] pairs that run before the page's own scripts.
// Notes every breach of the page's Content-Security-Policy it reports.
function noteViolations() {
  window.violations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    window.violations.push(`policy violation: ${event.effectiveDirective} ${event.blockedURI} ${event.sample}`),
  );
}

export async function openGame(builtPage, options = {}) {
  const { viewport = { width: 1100, height: 760 }, touch = false, scale = 1, forcedColors = false, colorScheme = null, javaScript = true } = options;
  const init = [[noteViolations], ...(options.init ?? [])];
  const folder = temporaryFolder('varneshika-page-');
  const file = join(folder, 'varneshika.html');
  copyFileSync(builtPage, file);
  const url = pathToFileURL(file).href;
  const page = await engine.open(file, url, { viewport, touch, scale, forcedColors, colorScheme, javaScript, init });
  page.engine = engineName;
  page.url = url;
  page.can = CAN[engineName];
  page.insertText ??= (text) => page.evaluate(dispatchInput, text);
  page.compose ??= (text) => page.evaluate(dispatchComposition, text);
  // A script's text (a library's), run in the page past its policy, which
  // refuses eval: Chromium's and Firefox's drivers run a text so.
  page.runScript ??= (source) => page.evaluate(source);
  // A reason to skip, where the engine could not open the page at its size.
  const game = { page, url, requests: page.requests, faults: page.faults, unmet: page.unmet ?? null };
  // What the page did that the driver cannot see by itself: the requests it
  // made, as the page's own resource timing lists them, and (WebKit) the
  // errors its hook gathered.
  game.check = async () => {
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
    const violations = await page.evaluate(() => window.violations ?? []);
    const faults = [...page.faults, ...(page.readFaults === undefined ? [] : await page.readFaults()), ...violations];
    return { faults, requests: [...new Set([url, ...page.requests, ...loaded])].filter((request) => !request.startsWith('data:')) };
  };
  game.close = async () => {
    await page.close();
    removeFolder(folder);
  };
  return game;
}

// Starts this test file's engine before its tests, and ends it after them.
export function withEngine() {
  if (BUILT_PAGE === undefined) {
    throw new Error('no built page: run as node FILE.test.mjs BUILT_PAGE [ENGINE], as ctest does');
  }
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(() => browser.close());
}

// Tall enough to hold a whole run on the screen at once.
export const TALL = { width: 1100, height: 4000 };

// Requires that the page met no script error and asked for nothing but
// itself, then closes it.
export async function closeChecked(game) {
  try {
    const { faults, requests } = await game.check();
    assert.deepEqual(faults, []);
    assert.deepEqual(requests, [game.url]);
  } finally {
    await game.close();
  }
}

// Plays in a page of its own, opened with `options` (as openGame takes
// them): skips the test `t` where the engine could not open the page so,
// waits for the title screen where the page runs scripts (and the game
// starts: not with `starts: false`), plays, and then checks the page as
// closeChecked does. Returns whether it played.
export async function withGame(t, options, play) {
  const game = await openGame(BUILT_PAGE, options);
  if (game.unmet !== null) {
    await game.close();
    t.skip(game.unmet);
    return false;
  }
  let played = false;
  try {
    if (options.javaScript !== false && options.starts !== false) {
      await firstWait(game.page);
    }
    await play(game.page);
    played = true;
  } finally {
    if (played) {
      await closeChecked(game);
    } else {
      await game.close();
    }
  }
  return true;
}
