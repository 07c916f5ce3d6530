// WebKitGTK's MiniBrowser, Debian's own, driven by selenium-webdriver through
// WebKitWebDriver under an Xvfb of its own: a WebDriver session for each
// setting of page scripts, content blocking that refuses every request but
// for files and data:, and a hook in the page's copy that gathers its errors.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { findProgram, freePort, listening, removeFolder, SCREEN, sleep, start, startXvfb, temporaryFolder } from './processes.mjs';

// The WebDriver script that runs `fn` (a function, or the text of one) in the
// page with the arguments it is given, and returns its result.
function webdriverScript(fn) {
  return `return (${fn}).apply(null, arguments)`;
}

// The engine: { open(file, url, options) -> page driver, close() }.
export async function webkit() {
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
  const KEYS = { Enter: Key.ENTER, Backspace: Key.BACK_SPACE, Tab: Key.TAB, Control: Key.CONTROL, Shift: Key.SHIFT };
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
        keyDown: (key) => session.actions().keyDown(KEYS[key] ?? key).perform(),
        keyUp: (key) => session.actions().keyUp(KEYS[key] ?? key).perform(),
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
        // A script's text run in the page, as the driver runs its own:
        // past the page's policy, which refuses eval.
        runScript: (source) => session.executeScript(source),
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
}
