// Chromium, Debian's own, driven by playwright-core: a fresh browser context
// for each page, offline, with every request but the page's own refused.
import { noteFaults, scriptsAndKeys } from './page_driver.mjs';
import { findProgram } from './processes.mjs';

const CHROMIUM_FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// The engine: { open(file, url, options) -> page driver, close() }.
export async function chromium() {
  const { chromium } = await import('playwright-core');
  const browser = await chromium.launch({
    executablePath: findProgram(process.env.VARNESHIKA_CHROMIUM, ['chromium', 'chromium-browser'], 'chromium'),
    args: CHROMIUM_FLAGS,
  });
  return {
    async open(file, url, { viewport, touch, scale, forcedColors, colorScheme, javaScript, init }) {
      const context = await browser.newContext({
        ...(colorScheme === null ? {} : { colorScheme }),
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
        keyDown: (key) => page.keyboard.down(key),
        keyUp: (key) => page.keyboard.up(key),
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
}
