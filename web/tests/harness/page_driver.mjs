// What the drivers of Chromium (playwright-core) and Firefox
// (puppeteer-core) share: their pages are alike.

// Notes a page's script errors, and its console's errors and warnings, for
// a driver whose pages say "pageerror" and "console" (`warning` is what the
// driver calls a warning).
export function noteFaults(page, faults, warning) {
  page.on('pageerror', (error) => faults.push(`script error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === warning) {
      faults.push(`console ${message.type()}: ${message.text()}`);
    }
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

