// Opens the built page as a player gets it: copied alone into an empty
// folder and opened from disk in Debian's headless Chromium, with every
// request refused but the page's own. The game is then driven by keyboard
// alone, and the screen read from the terminal's rows in the page.
//
// Run as: node FILE.test.mjs BUILT_PAGE, with VARNESHIKA_TEXTS naming the
// build's texts.json and optionally VARNESHIKA_CHROMIUM.
import { accessSync, constants, copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { chromium } from 'playwright-core';

const CHROMIUM_FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// The Chromium the build found, else the first one on PATH.
function findChromium() {
  if (process.env.VARNESHIKA_CHROMIUM) {
    return process.env.VARNESHIKA_CHROMIUM;
  }
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    const candidate = join(folder, 'chromium');
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {
      // not in this folder
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium)');
}

export function launch() {
  return chromium.launch({ executablePath: findChromium(), args: CHROMIUM_FLAGS });
}

// The page in a fresh folder of its own, opened in a fresh browser context.
// `faults` gathers script errors and error messages, `requests` every URL the
// page asked for; `beforeLoad(page)` may prepare the page before it opens.
export async function openGame(browser, builtPage, { viewport = { width: 1100, height: 760 }, beforeLoad } = {}) {
  const folder = mkdtempSync(join(tmpdir(), 'varneshika-page-'));
  const file = join(folder, 'varneshika.html');
  copyFileSync(builtPage, file);
  const url = pathToFileURL(file).href;

  const context = await browser.newContext({ viewport, offline: true });
  const requests = [];
  const faults = [];
  await context.route('**/*', (route) => (route.request().url() === url ? route.continue() : route.abort()));
  const page = await context.newPage();
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => faults.push(`script error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      faults.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  if (beforeLoad !== undefined) {
    await beforeLoad(page);
  }
  await page.goto(url);
  const game = { page, url, requests, faults };
  game.close = async () => {
    await context.close();
    rmSync(folder, { recursive: true, force: true });
  };
  return game;
}

// What the terminal shows, row by row as painted, with the blanks at the end
// of each row and the empty rows at the bottom left out.
export async function screenText(page) {
  const rows = await page.$$eval('.xterm-rows > div', (divs) => divs.map((div) => div.textContent));
  return shown(rows.join('\n').replaceAll('\u00a0', ' '));
}

// A text as a terminal shows it, compared the same way as screenText.
export function shown(text) {
  return text
    .split('\n')
    .map((row) => row.trimEnd())
    .join('\n')
    .replace(/\n+$/, '');
}

export function state(page) {
  return page.evaluate(() => ({ state: document.body.dataset.state, waits: Number(document.body.dataset.waits) }));
}

// Waits until the game waits for the player again (with its texts on the
// screen) or its run is over.
export async function settle(page, before) {
  await page.waitForFunction(
    (waits) => {
      const { state: now, waits: count } = document.body.dataset;
      return (now === 'waiting' && Number(count) > waits) || now === 'over';
    },
    before.waits,
    { timeout: 5000 },
  );
  return state(page);
}

// Types a line (keys as a player presses them) and Enter, then waits for the
// game to take it.
export async function enterLine(page, text = '') {
  const before = await state(page);
  if (text !== '') {
    await page.keyboard.type(text);
  }
  await page.keyboard.press('Enter');
  return settle(page, before);
}

// Types text through an input method, as Japanese is typed: composed, then
// committed. Returns once the terminal has echoed it.
export async function compose(page, text) {
  const before = await page.$eval('.xterm-rows', (rows) => rows.textContent);
  const ime = await page.context().newCDPSession(page);
  await ime.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  await ime.send('Input.insertText', { text });
  await ime.detach();
  await page.waitForFunction((shownBefore) => document.querySelector('.xterm-rows').textContent !== shownBefore, before);
}

// Waits for the first wait of a run: the title screen on the screen.
export async function firstWait(page) {
  await page.waitForFunction(() => document.body.dataset.state === 'waiting', null, { timeout: 5000 });
}

// The game's texts as the build wrote them for the tests (texts.json, from
// tools/build_texts.py): { columns, texts }, each text by its name, a table
// as a list.
export function gameTexts() {
  return JSON.parse(readFileSync(process.env.VARNESHIKA_TEXTS, 'utf8'));
}
