// What the drivers of Chromium (playwright-core) and Firefox
// (puppeteer-core) share: their pages are alike.

// Notes a page's script errors, and its console's errors and warnings, for
// a driver whose pages say "pageerror" and "console" (`warning` is what the
// driver calls a warning).
export function noteFaults(page, faults, warning) {
  const note = (fault) => {
    faults.push(fault);
    for (const heard of listeners.get(faults) ?? []) {
      heard();
    }
  };
  page.on('pageerror', (error) => note(`script error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === warning) {
      note(`console ${message.type()}: ${message.text()}`);
    }
  });
}

// Who waits for a fault to be noted, by the list it goes to.
const listeners = new WeakMap();

// Whether a fault that `matches` is noted in `faults` (now, or as it comes,
// within `timeout` ms).
export function faultHeard(faults, matches, timeout) {
  return new Promise((resolve) => {
    const heard = () => {
      if (faults.some(matches)) {
        listeners.get(faults).delete(heard);
        clearTimeout(bound);
        resolve(true);
      }
    };
    const bound = setTimeout(() => {
      listeners.get(faults).delete(heard);
      resolve(false);
    }, timeout);
    if (!listeners.has(faults)) {
      listeners.set(faults, new Set());
    }
    listeners.get(faults).add(heard);
    heard();
  });
}

// What Playwright's and Puppeteer's pages do alike: run a script, type keys,
// click and drag the mouse.
export function scriptsAndKeys(page) {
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

