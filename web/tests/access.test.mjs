// The page for screen readers and for axe-core: no violation at the title,
// the menu and the end, on a desktop and on a phone; the terminal's own words
// in the page's language; the end of a run announced by a live region that
// receives its text.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { asEngineCan, enterLine, fitted, playToMenu, settle, state, withEngine, withGame } from './harness/index.mjs';

const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

withEngine();

// axe-core's violations on the page as it is, each with the elements it
// found them on.
async function violations(page) {
  await fitted(page);
  if (!(await page.evaluate(() => window.axe !== undefined))) {
    await page.runScript(AXE);
  }
  return page.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations'] });
    return results.violations.map((violation) => `${violation.id} (${violation.impact}): ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
  });
}

const points = [
  ['the title', async () => {}],
  ['the menu', playToMenu],
  [
    'the end',
    async (page) => {
      await enterLine(page, '3');
      assert.equal((await enterLine(page)).state, 'over');
    },
  ],
];

for (const [size, options] of [
  ['desktop', { viewport: { width: 1280, height: 720 } }],
  ['phone', { viewport: { width: 390, height: 844 }, touch: true, scale: 2 }],
]) {
  const { options: met, note } = asEngineCan(options);
  test(`axe finds no violation at the title, the menu and the end, ${size}${note}`, (t) =>
    withGame(t, met, async (page) => {
      for (const [point, reach] of points) {
        await reach(page);
        assert.deepEqual(await violations(page), [], `at ${point}`);
      }
    }));
}

test("the terminal's own words are the page's language, Japanese", (t) =>
  withGame(t, {}, async (page) => {
    const words = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      label: document.querySelector('.xterm-helper-textarea').getAttribute('aria-label'),
      promptLabel: Terminal.strings.promptLabel,
      tooMuchOutput: Terminal.strings.tooMuchOutput,
    }));
    assert.equal(words.lang, 'ja');
    assert.equal(words.label, words.promptLabel);
    for (const text of [words.promptLabel, words.tooMuchOutput]) {
      assert.match(text, /^[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}ー、。]+$/u);
    }
    // More output at once than is read out: the notice says so, in Japanese.
    // (What the live region is given is noted as it comes: the end of the
    // run moves the focus, and the region is emptied, maybe in the same task.)
    await page.evaluate(() => {
      const live = document.querySelector('.xterm .live-region');
      window.announced = [];
      new MutationObserver((records) => {
        for (const record of records) {
          window.announced.push(...Array.from(record.addedNodes, (node) => node.textContent));
        }
      }).observe(live, { childList: true });
    });
    const before = await state(page);
    await page.press('Control+D');
    await settle(page, before);
    const announced = await page.evaluate(() => window.announced);
    assert.ok(
      announced.some((text) => text.endsWith(words.tooMuchOutput)),
      `announced: ${announced.map((text) => `…${text.slice(-40)}`).join(' | ')}`,
    );
  }));

test('the end of a run is announced by a live region that was there, empty, all along and receives its text', (t) =>
  withGame(t, {}, async (page) => {
    const region = () => {
      const element = document.getElementById('run-over');
      element.dataset.seen ??= String(Date.now());
      return {
        role: element.getAttribute('role'),
        shown: getComputedStyle(element).display !== 'none' && !element.closest('[hidden], [aria-hidden="true"]'),
        text: element.textContent,
        seen: element.dataset.seen,
      };
    };
    const during = await page.evaluate(region);
    assert.deepEqual({ ...during, seen: undefined }, { role: 'status', shown: true, text: '', seen: undefined });
    const before = await state(page);
    await page.press('Control+D');
    assert.equal((await settle(page, before)).state, 'over');
    const over = await page.evaluate(region);
    assert.equal(over.seen, during.seen, 'the same region');
    assert.ok(over.shown);
    assert.match(over.text, /^ゲームは終了しました。/);
  }));
