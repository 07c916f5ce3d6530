// Opens the built page as a player gets it, in one of three browser engines,
// each Debian's own: Chromium (playwright-core), Firefox ESR (puppeteer-core
// over WebDriver BiDi, headless) and WebKitGTK's MiniBrowser (selenium-webdriver
// and WebKitWebDriver, under an Xvfb of its own). The page is copied alone
// into an empty folder and opened from disk, with every other request refused
// where the engine lets a driver refuse it.
//
// Every engine is driven through one driver, so that a test is written once:
// keys, text through input events alone, taps and drags, the screen's rows,
// scripts, screenshots. What an engine cannot do is in `can`, and a test that
// needs it is skipped there by name (skipUnless).
//
// Run as: node FILE.test.mjs BUILT_PAGE [ENGINE], with VARNESHIKA_TEXTS naming
// the build's texts.json and optionally VARNESHIKA_CHROMIUM,
// VARNESHIKA_FIREFOX, VARNESHIKA_WEBKIT_DRIVER and VARNESHIKA_MINIBROWSER.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { accessSync, constants, copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before } from 'node:test';
import { inflateSync } from 'node:zlib';

export const ENGINES = ['chromium', 'firefox', 'webkit'];
// The engine this test run drives: its second argument.
export const ENGINE = process.argv[3] ?? 'chromium';

// What each engine's driver can do beyond keys, clicks and scripts.
//   touch: touch events, and a primary pointer that is coarse
//   scale: a device pixel ratio other than 1 (phones, 200 % zoom)
//   forcedColors: the system's forced colours (high contrast)
//   refuseRequests: every request but the page's own is refused
//   inputMethod: an input method's composition and inserted text, sent by the
//     browser itself; without it the tests dispatch the same input events
//     from a script
const CAN = {
  chromium: { touch: true, scale: true, forcedColors: true, refuseRequests: true, inputMethod: true },
  firefox: { touch: true, scale: true, forcedColors: true, refuseRequests: true, inputMethod: false },
  webkit: { touch: false, scale: false, forcedColors: false, refuseRequests: true, inputMethod: false },
};
const CANNOT = {
  touch: 'has no touch here: a tap arrives as a click',
  scale: 'its driver sets no device pixel ratio or zoom',
  forcedColors: 'has no forced colours',
  refuseRequests: 'refuses no request',
  inputMethod: 'its driver has no input method',
};

// A test's options for node:test: skipped, with the reason, where this
// engine lacks one of `needs`.
export function skipUnless(...needs) {
  const missing = needs.find((need) => !CAN[ENGINE]?.[need]);
  return missing === undefined ? {} : { skip: `${ENGINE} ${CANNOT[missing]}` };
}

function findProgram(override, names, install) {
  if (override) {
    return override;
  }
  for (const name of names) {
    for (const folder of (process.env.PATH || '').split(delimiter)) {
      const candidate = name.startsWith('/') ? name : join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error(`none of ${names.join(', ')} found (apt-get install ${install})`);
}

const CHROMIUM_FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Firefox's preferences for what a page asks of it. Each set is one browser.
function firefoxPrefs({ touch, forcedColors, javaScript }) {
  const prefs = {
    // Nothing of its own from the network.
    'network.captive-portal-service.enabled': false,
    'network.connectivity-service.enabled': false,
    'browser.safebrowsing.update.enabled': false,
  };
  if (touch) {
    // A finger is the primary pointer, and touches are touch events.
    Object.assign(prefs, { 'ui.primaryPointerCapabilities': 1, 'ui.allPointerCapabilities': 1, 'dom.w3c_touch_events.enabled': 1 });
  }
  if (forcedColors) {
    prefs['browser.display.document_color_use'] = 2;
  }
  if (!javaScript) {
    prefs['javascript.enabled'] = false;
  }
  return prefs;
}

// A free TCP port on the loopback for WebKitWebDriver.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The programs the harness starts itself (Xvfb, WebKitWebDriver and the
// MiniBrowser it starts), each in a process group of its own, ended with
// the test run however it ends.
const started = new Set();
function start(program, args, options = {}) {
  const child = spawn(program, args, { ...options, stdio: 'ignore', detached: true });
  started.add(child);
  child.once('exit', () => started.delete(child));
  return {
    child,
    stop() {
      if (started.delete(child)) {
        try {
          process.kill(-child.pid, 'SIGTERM');
        } catch {
          // already gone
        }
      }
    },
  };
}
// Folders made for a run, taken away with it too.
const folders = new Set();
function temporaryFolder(prefix) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  folders.add(folder);
  return folder;
}
function removeFolder(folder) {
  folders.delete(folder);
  rmSync(folder, { recursive: true, force: true });
}
process.once('exit', () => {
  for (const folder of folders) {
    rmSync(folder, { recursive: true, force: true });
  }
  for (const child of started) {
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      // already gone
    }
  }
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => process.exit(1));
}

// Waits until a server takes connections on the loopback's `port`.
async function listening(port) {
  for (let attempt = 0; attempt < 100; ++attempt) {
    const open = await new Promise((resolve) => {
      const socket = connect(port, '127.0.0.1', () => {
        socket.end();
        resolve(true);
      });
      socket.once('error', () => resolve(false));
    });
    if (open) {
      return;
    }
    await sleep(50);
  }
  throw new Error(`nothing listens on port ${port}`);
}

// An Xvfb on a display of its own, large enough for the largest window. With
// no window manager, a window has the focus only while it covers the
// screen's centre (SCREEN_CENTRE), so each window is placed around it.
const SCREEN = { width: 2400, height: 1600 };
async function startXvfb() {
  for (let attempt = 0; attempt < 20; ++attempt) {
    const display = 100 + Math.floor(Math.random() * 800);
    if (existsSync(`/tmp/.X11-unix/X${display}`) || existsSync(`/tmp/.X${display}-lock`)) {
      continue;
    }
    const server = start('Xvfb', [`:${display}`, '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp']);
    for (let wait = 0; wait < 50 && server.child.exitCode === null; ++wait) {
      if (existsSync(`/tmp/.X11-unix/X${display}`)) {
        return { display: `:${display}`, stop: server.stop };
      }
      await sleep(100);
    }
    server.stop();
  }
  throw new Error('no display for Xvfb');
}

// Runs `script` (a function, or the text of one) with `arg` in the page and
// returns its result, in an engine's WebDriver session.
function webdriverScript(fn) {
  return `return (${fn}).apply(null, arguments)`;
}

// Notes a page's script errors, and its console's errors and warnings, for
// a driver whose pages say "pageerror" and "console" (`warning` is what the
// driver calls a warning).
function noteFaults(page, faults, warning) {
  page.on('pageerror', (error) => faults.push(`script error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === warning) {
      faults.push(`console ${message.type()}: ${message.text()}`);
    }
  });
}

// What Playwright's and Puppeteer's pages do alike: run a script, type keys,
// click and drag the mouse.
function scriptsAndKeys(page) {
  return {
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    type: (text) => page.keyboard.type(text),
    click: (x, y) => page.mouse.click(x, y),
    async mouseDrag(from, to) {
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 5 });
      await page.mouse.up();
    },
  };
}

// The parts of each engine's driver that differ. Each returns an engine:
// { open(file, url, options) -> page driver, close() }.
const engines = {
  async chromium() {
    const { chromium } = await import('playwright-core');
    const browser = await chromium.launch({
      executablePath: findProgram(process.env.VARNESHIKA_CHROMIUM, ['chromium', 'chromium-browser'], 'chromium'),
      args: CHROMIUM_FLAGS,
    });
    return {
      async open(file, url, { viewport, touch, scale, forcedColors, javaScript, init }) {
        const context = await browser.newContext({
          viewport,
          deviceScaleFactor: scale,
          hasTouch: touch,
          isMobile: touch,
          offline: true,
          javaScriptEnabled: javaScript,
          forcedColors: forcedColors ? 'active' : 'none',
        });
        const page = await context.newPage();
        const driver = { requests: [], faults: [] };
        await context.route('**/*', (route) => (route.request().url() === url ? route.continue() : route.abort()));
        page.on('request', (request) => driver.requests.push(request.url()));
        noteFaults(page, driver.faults, 'warning');
        for (const [script, arg] of init) {
          await page.addInitScript(script, arg);
        }
        await page.goto(url);
        return Object.assign(driver, scriptsAndKeys(page), {
          waitFor: (fn, arg, timeout) => page.waitForFunction(fn, arg, { timeout }).then(() => undefined),
          press: (key) => page.keyboard.press(key),
          // Each line break apart, as a soft keyboard's Enter comes.
          async insertText(text) {
            const cdp = await context.newCDPSession(page);
            for (const piece of text.match(/\n|[^\n]+/g) ?? []) {
              await cdp.send('Input.insertText', { text: piece });
            }
            await cdp.detach();
          },
          async compose(text) {
            const cdp = await context.newCDPSession(page);
            await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
            await cdp.send('Input.insertText', { text });
            await cdp.detach();
          },
          tap: (x, y) => page.touchscreen.tap(x, y),
          async touchDrag(x, from, to, steps) {
            const cdp = await context.newCDPSession(page);
            const point = (y) => [{ x, y, id: 1 }];
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
            for (let step = 1; step <= steps; ++step) {
              await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(from + ((to - from) * step) / steps) });
            }
            await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
            await cdp.detach();
          },
          resize: (size) => page.setViewportSize(size),
          screenshot: (path) => page.screenshot({ path }),
          close: () => context.close(),
        });
      },
      close: () => browser.close(),
    };
  },

  async firefox() {
    const puppeteer = (await import('puppeteer-core')).default;
    const executablePath = findProgram(process.env.VARNESHIKA_FIREFOX, ['firefox-esr', 'firefox'], 'firefox-esr');
    // One browser for each set of preferences a page asks for.
    const browsers = new Map();
    async function browserFor(prefs) {
      const key = JSON.stringify(prefs);
      if (!browsers.has(key)) {
        browsers.set(key, puppeteer.launch({ browser: 'firefox', executablePath, headless: true, extraPrefsFirefox: prefs }));
      }
      return browsers.get(key);
    }
    return {
      async open(file, url, { viewport, touch, scale, forcedColors, javaScript, init }) {
        const browser = await browserFor(firefoxPrefs({ touch, forcedColors, javaScript }));
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        const driver = { requests: [], faults: [] };
        await page.setViewport({ ...viewport, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch });
        await page.setRequestInterception(true);
        page.on('request', (request) => {
          driver.requests.push(request.url());
          if (request.url() === url || request.url().startsWith('data:')) {
            request.continue();
          } else {
            request.abort();
          }
        });
        noteFaults(page, driver.faults, 'warn');
        for (const [script, arg] of init) {
          await page.evaluateOnNewDocument(script, arg);
        }
        await page.goto(url);
        return Object.assign(driver, scriptsAndKeys(page), {
          waitFor: (fn, arg, timeout) => page.waitForFunction(fn, { timeout, polling: 'raf' }, arg).then(() => undefined),
          async press(key) {
            const parts = key.split('+');
            for (const part of parts.slice(0, -1)) {
              await page.keyboard.down(part);
            }
            await page.keyboard.press(parts.at(-1));
            for (const part of parts.slice(0, -1).reverse()) {
              await page.keyboard.up(part);
            }
          },
          tap: (x, y) => page.touchscreen.tap(x, y),
          async touchDrag(x, from, to, steps) {
            await page.touchscreen.touchStart(x, from);
            for (let step = 1; step <= steps; ++step) {
              await page.touchscreen.touchMove(x, from + ((to - from) * step) / steps);
            }
            await page.touchscreen.touchEnd();
          },
          resize: (size) => page.setViewport({ ...size, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch }),
          screenshot: (path) => page.screenshot({ path }),
          close: () => context.close(),
        });
      },
      async close() {
        for (const browser of browsers.values()) {
          await (await browser).close();
        }
      },
    };
  },

  async webkit() {
    const { Builder, Key } = await import('selenium-webdriver');
    const webDriver = findProgram(process.env.VARNESHIKA_WEBKIT_DRIVER, ['WebKitWebDriver'], 'webkit2gtk-driver');
    const miniBrowser = findProgram(
      process.env.VARNESHIKA_MINIBROWSER,
      ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser', 'MiniBrowser'],
      'libwebkit2gtk-4.1-0',
    );
    const xvfb = await startXvfb();
    const servers = [];
    // Content blocking refuses every request but for files and data: the
    // driver itself sees none.
    const filterFolder = temporaryFolder('varneshika-webkit-');
    const contentFilter = join(filterFolder, 'refuse-requests.json');
    writeFileSync(
      contentFilter,
      JSON.stringify([
        { trigger: { 'url-filter': '.*' }, action: { type: 'block' } },
        { trigger: { 'url-filter': '^(file|data|about):' }, action: { type: 'ignore-previous-rules' } },
      ]),
    );
    // One session for each setting of page scripts: a page without
    // JavaScript is one whose markup runs none, while the driver's run
    // still. A WebKitWebDriver holds one session, so each has its own.
    const sessions = new Map();
    // On a loaded machine MiniBrowser may fail to start in time: a failed
    // start is tried again, twice.
    async function startSession(javaScript) {
      for (let attempt = 1; ; ++attempt) {
        const port = await freePort();
        const server = start(webDriver, [`--port=${port}`, '--host=127.0.0.1'], { env: { ...process.env, DISPLAY: xvfb.display } });
        servers.push(server);
        await listening(port);
        const args = ['--automation', `--enable-javascript=${javaScript}`, `--content-filter=${contentFilter}`];
        try {
          return await new Builder()
            .usingServer(`http://127.0.0.1:${port}`)
            .withCapabilities({ browserName: 'MiniBrowser', 'webkitgtk:browserOptions': { binary: miniBrowser, args } })
            .build();
        } catch (error) {
          server.stop();
          if (attempt === 3) {
            throw error;
          }
        }
      }
    }
    function sessionFor(javaScript) {
      if (!sessions.has(javaScript)) {
        sessions.set(javaScript, startSession(javaScript));
      }
      return sessions.get(javaScript);
    }
    const KEYS = { Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Control: Key.CONTROL, Shift: Key.SHIFT };
    return {
      async open(file, url, { viewport, javaScript, init }) {
        const session = await sessionFor(javaScript);
        const driver = { requests: [], faults: [] };
        // The window's size for a page of `size`, around the screen's centre
        // (the toolbar takes the difference).
        async function resize(size) {
          const window = session.manage().window();
          const chrome = await session.executeScript('return [outerWidth - innerWidth, outerHeight - innerHeight]').catch(() => [0, 0]);
          const width = size.width + chrome[0];
          const height = size.height + chrome[1];
          await window.setRect({ x: (SCREEN.width - width) >> 1, y: (SCREEN.height - height) >> 1, width, height });
        }
        // The driver cannot run a script before the page's own, nor see
        // errors: the copy of the page gets them first in its <head>, with a
        // hook that gathers every error.
        const hook = `<script>window.__faults=[];addEventListener('error',(e)=>__faults.push('script error: '+e.message));addEventListener('unhandledrejection',(e)=>__faults.push('script error: '+e.reason));for(const k of['error','warn']){const f=console[k];console[k]=function(...a){__faults.push('console '+k+': '+a.join(' '));return f.apply(this,a)}}</script>`;
        const scripts = init.map(([fn, arg]) => `<script>(${fn})(${JSON.stringify(arg)})</script>`).join('');
        writeFileSync(file, readFileSync(file, 'utf8').replace('<head>', `<head>${hook}${scripts}`));
        await session.get('about:blank');
        await resize(viewport);
        // MiniBrowser's window has a least width (its toolbar's).
        const [width, height] = await session.executeScript('return [innerWidth, innerHeight]');
        if (width !== viewport.width || height !== viewport.height) {
          driver.unmet = `webkit's window cannot be ${viewport.width}×${viewport.height} (it is ${width}×${height})`;
        }
        await session.get(url);
        const evaluate = (fn, arg) => session.executeScript(webdriverScript(fn), arg);
        return Object.assign(driver, {
          evaluate,
          async waitFor(fn, arg, timeout) {
            const until = Date.now() + timeout;
            while (!(await evaluate(fn, arg))) {
              if (Date.now() > until) {
                throw new Error(`waited ${timeout} ms for ${fn}`);
              }
              await sleep(20);
            }
          },
          type: (text) => session.actions().sendKeys(text).perform(),
          async press(key) {
            const parts = key.split('+').map((part) => KEYS[part] ?? part.toLowerCase());
            let actions = session.actions();
            for (const part of parts.slice(0, -1)) {
              actions = actions.keyDown(part);
            }
            actions = actions.sendKeys(parts.at(-1));
            for (const part of parts.slice(0, -1).reverse()) {
              actions = actions.keyUp(part);
            }
            await actions.perform();
          },
          async mouseDrag(from, to) {
            await session
              .actions()
              .move({ x: Math.round(from.x), y: Math.round(from.y) })
              .press()
              .move({ x: Math.round((from.x + to.x) / 2), y: Math.round((from.y + to.y) / 2) })
              .move({ x: Math.round(to.x), y: Math.round(to.y) })
              .release()
              .perform();
          },
          click: (x, y) => session.actions().move({ x: Math.round(x), y: Math.round(y) }).click().perform(),
          resize,
          async screenshot(path) {
            writeFileSync(path, Buffer.from(await session.takeScreenshot(), 'base64'));
          },
          close: () => session.get('about:blank'),
          // Errors as the hook gathered them, read while the page is open.
          readFaults: () => evaluate(() => window.__faults ?? []),
        });
      },
      async close() {
        for (const session of sessions.values()) {
          await (await session).quit();
        }
        for (const server of servers) {
          server.stop();
        }
        xvfb.stop();
        removeFolder(filterFolder);
      },
    };
  },
};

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

let engine = null;
let engineName = ENGINE;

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
// URL the page asked for (where the driver sees them). Options: viewport
// (CSS pixels), touch (a phone's finger), scale (device pixels per CSS
// pixel: 2 for a phone, or for 200 % zoom), forcedColors, javaScript, and
// init: [function, argument] pairs that run before the page's own scripts.
export async function openGame(builtPage, options = {}) {
  const { viewport = { width: 1100, height: 760 }, touch = false, scale = 1, forcedColors = false, javaScript = true, init = [] } = options;
  const folder = temporaryFolder('varneshika-page-');
  const file = join(folder, 'varneshika.html');
  copyFileSync(builtPage, file);
  const url = pathToFileURL(file).href;
  const page = await engine.open(file, url, { viewport, touch, scale, forcedColors, javaScript, init });
  page.engine = engineName;
  page.url = url;
  page.can = CAN[engineName];
  page.insertText ??= (text) => page.evaluate(dispatchInput, text);
  page.compose ??= (text) => page.evaluate(dispatchComposition, text);
  // A reason to skip, where the engine could not open the page at its size.
  const game = { page, url, requests: page.requests, faults: page.faults, unmet: page.unmet ?? null };
  // What the page did that the driver cannot see by itself: the requests it
  // made, as the page's own resource timing lists them, and (WebKit) the
  // errors its hook gathered.
  game.check = async () => {
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((entry) => entry.name));
    const faults = page.readFaults === undefined ? page.faults : [...page.faults, ...(await page.readFaults())];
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
  let browser;
  before(async () => {
    browser = await launch();
  });
  after(() => browser.close());
}

// The built page that a test file runs against: its first argument.
export const BUILT_PAGE = process.argv[2];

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
// waits for the title screen where the page runs scripts, plays, and then
// checks the page as closeChecked does.
export async function withGame(t, options, play) {
  const game = await openGame(BUILT_PAGE, options);
  if (game.unmet !== null) {
    await game.close();
    t.skip(game.unmet);
    return;
  }
  let played = false;
  try {
    if (options.javaScript !== false) {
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
}

// The menu as a terminal shows it, and the whole screen up to its first
// showing with Enter at every wait.
export function menuScreens() {
  const { TITLE_SCREEN, PROLOGUE_PAGES, SEPARATOR_LINE, MENU_HEADLINE, MENU_OPTIONS } = gameTexts().texts;
  const menu = MENU_HEADLINE + MENU_OPTIONS;
  return { menu, toMenu: [TITLE_SCREEN, ...PROLOGUE_PAGES].join('\n') + '\n' + SEPARATOR_LINE + menu };
}

// Presses Enter at every wait before the menu.
export async function playToMenu(page) {
  for (let wait = 0; wait < 1 + gameTexts().texts.PROLOGUE_PAGES.length; ++wait) {
    await enterLine(page);
  }
}

// What the terminal shows, row by row as painted, with the blanks at the end
// of each row and the empty rows at the bottom left out.
export async function screenText(page) {
  const rows = await page.evaluate(() => Array.from(document.querySelectorAll('.xterm-rows > div'), (div) => div.textContent));
  return shown(rows.join('\n').replaceAll('\u00a0', ' '), Infinity);
}

// The cells a character takes on a terminal: two for the wide and full-width
// East Asian characters the game's texts and the tests use, one for others.
function cells(character) {
  return /[\u1100-\u115f\u2e80-\u303e\u3040-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/u.test(character) ? 2 : 1;
}

// A text as a terminal of `columns` columns shows it (the game's own, by
// default): each line wrapped at the last column, where a wide character
// that does not fit goes on to the next row. Compared as screenText is.
export function shown(text, columns = gameTexts().columns) {
  const rows = [];
  for (const line of text.split('\n')) {
    let row = '';
    let width = 0;
    for (const character of line) {
      const wide = cells(character);
      if (width + wide > columns) {
        rows.push(row);
        row = '';
        width = 0;
      }
      row += character;
      width += wide;
    }
    rows.push(row);
  }
  return rows
    .map((row) => row.trimEnd())
    .join('\n')
    .replace(/\n+$/, '');
}

export function state(page) {
  return page.evaluate(() => ({ state: document.body.dataset.state, waits: Number(document.body.dataset.waits) }));
}

// Waits until the game waits for the player again (with its texts on the
// screen) or its run is over, and then, as the line under the terminal that
// says so takes room from it, until the terminal has its new size.
export async function settle(page, before) {
  await page.waitFor(
    (waits) => {
      const { state: now, waits: count } = document.body.dataset;
      return (now === 'waiting' && Number(count) > waits) || now === 'over';
    },
    before.waits,
    5000,
  );
  const now = await state(page);
  if (now.state === 'over') {
    await fitted(page);
  }
  return now;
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

// Waits until the terminal's rows change from `before`.
function rowsChange(page, before) {
  return page.waitFor((shownBefore) => document.querySelector('.xterm-rows').textContent !== shownBefore, before, 5000);
}

function rowsNow(page) {
  return page.evaluate(() => document.querySelector('.xterm-rows').textContent);
}

// Types text through an input method, as Japanese is typed: composed, then
// committed. Returns once the terminal has echoed it.
export async function compose(page, text) {
  const before = await rowsNow(page);
  await page.compose(text);
  await rowsChange(page, before);
}

// Types a line through input events alone, as a soft keyboard may, ended by
// a line break, then waits for the game to take it.
export async function insertLine(page, text = '') {
  const before = await state(page);
  await page.insertText(`${text}\n`);
  return settle(page, before);
}

// Waits up to 5 s for the screen to show `text` (as a terminal shows it),
// and returns what it shows then.
export async function screenOf(page, text) {
  const wanted = shown(text);
  await page
    .waitFor(
      (expected) => {
        const rows = Array.from(document.querySelectorAll('.xterm-rows > div'), (row) => row.textContent.replaceAll('\u00a0', ' ').trimEnd());
        return rows.join('\n').replace(/\n+$/, '') === expected;
      },
      wanted,
      5000,
    )
    .catch(() => {});
  return screenText(page);
}

// Waits for the first wait of a run: the title screen on the screen.
export async function firstWait(page) {
  await page.waitFor(() => document.body.dataset.state === 'waiting', null, 5000);
}

// Waits until the terminal's rows have stayed the same for eight frames
// running: after a scroll, xterm paints the rows over the frames that follow.
export function steadyRows(page) {
  return page.evaluate(
    () =>
      new Promise((steady) => {
        const rows = () => document.querySelector('.xterm-rows').textContent;
        let last = rows();
        let frames = 0;
        const frame = () => {
          const now = rows();
          frames = now === last ? frames + 1 : 0;
          last = now;
          if (frames >= 8) {
            steady();
          } else {
            requestAnimationFrame(frame);
          }
        };
        requestAnimationFrame(frame);
      }),
  );
}

// Waits until the terminal has found its size for the window: its rows the
// same size for eight frames running (a step of the page's fitting takes up
// to three: the font's measure, the observer, the step's own frame).
export function fitted(page) {
  return page.evaluate(async () => {
    await document.fonts.ready;
    const size = () => {
      const { width, height } = document.querySelector('.xterm-screen').getBoundingClientRect();
      return `${width}×${height}`;
    };
    let last = size();
    for (let same = 0; same < 8; ) {
      await new Promise((frame) => requestAnimationFrame(frame));
      const now = size();
      same = now === last ? same + 1 : 0;
      last = now;
    }
  });
}

// The middle of the first element that `selector` names, in CSS pixels of
// the page's viewport.
export function centreOf(page, selector) {
  return page.evaluate((wanted) => {
    const box = document.querySelector(wanted).getBoundingClientRect();
    return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
  }, selector);
}

export async function isFocused(page, selector) {
  return page.evaluate((wanted) => document.activeElement === document.querySelector(wanted), selector);
}

// Whether the element takes no room on the page (or is not there).
export function isHidden(page, selector) {
  return page.evaluate((wanted) => {
    const element = document.querySelector(wanted);
    const box = element?.getBoundingClientRect();
    return element === null || box.width === 0 || box.height === 0 || getComputedStyle(element).visibility === 'hidden';
  }, selector);
}

// A screenshot's pixels: { width, height, pixel(x, y) -> [r, g, b] }, from
// the PNG file that every engine writes (8-bit RGB or RGBA, not interlaced).
export function readPng(path) {
  const data = readFileSync(path);
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const compressed = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const chunk = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      const [depth, colour, , , interlace] = chunk.subarray(8);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || channels === undefined || interlace !== 0) {
        throw new Error(`${path}: a PNG this reader does not read`);
      }
    } else if (type === 'IDAT') {
      compressed.push(chunk);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) {
        value += left;
      } else if (filter === 2) {
        value += up;
      } else if (filter === 3) {
        value += (left + up) >> 1;
      } else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = value & 0xff;
    }
  }
  return {
    width,
    height,
    pixel: (x, y) => Array.from(pixels.subarray(y * stride + x * channels, y * stride + x * channels + 3)),
  };
}

// The game's texts as the build wrote them for the tests (texts.json, from
// tools/build_texts.py): { columns, texts }, each text by its name, a table
// as a list.
let texts = null;
export function gameTexts() {
  texts ??= JSON.parse(readFileSync(process.env.VARNESHIKA_TEXTS, 'utf8'));
  return texts;
}
