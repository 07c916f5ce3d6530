// Firefox ESR, Debian's own, driven by puppeteer-core over WebDriver BiDi,
// headless: a browser for each set of preferences a page needs, a fresh
// browser context for each page, with every request but the page's own (and
// data: URLs) refused.
import { noteFaults, scriptsAndKeys } from './page_driver.mjs';
import { findProgram } from './processes.mjs';

// Firefox's preferences for what a page asks of it. Each set is one browser.
function firefoxPrefs({ touch, forcedColors, colorScheme, javaScript }) {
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
  if (colorScheme !== null) {
    // What prefers-color-scheme says to pages: 0 dark, 1 light.
    prefs['layout.css.prefers-color-scheme.content-override'] = colorScheme === 'dark' ? 0 : 1;
  }
  if (!javaScript) {
    prefs['javascript.enabled'] = false;
  }
  return prefs;
}

// The engine: { open(file, url, options) -> page driver, close() }.
export async function firefox() {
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
    async open(file, url, { viewport, touch, scale, forcedColors, colorScheme, javaScript, init }) {
      const browser = await browserFor(firefoxPrefs({ touch, forcedColors, colorScheme, javaScript }));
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
        keyDown: (key) => page.keyboard.down(key),
        keyUp: (key) => page.keyboard.up(key),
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
}
