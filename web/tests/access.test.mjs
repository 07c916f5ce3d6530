// The page for screen readers, the keyboard and axe-core: no violation at
// the title, the menu and the end, on a desktop and on a phone, in the
// light scheme and the dark, each with its own colours; the terminal's own
// words in the page's language; each text of a whole run read out as it is
// painted, once, without the rules drawn across the screen; Tab out of the
// terminal and back, with its focus shown; the notices read below the
// game, which keeps its room and the focus's way back, and closed leave the
// page at its top; a focus ring seen on all four sides of the terminal at
// every size; the end of a run announced by a live region that receives
// its text.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import * as harness from './harness/index.mjs';

const { TITLE_SCREEN } = harness.gameTexts().texts;
const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

harness.withEngine();

// axe-core's violations on the page as it is, each with the elements it
// found them on.
async function violations(page) {
  await harness.fitted(page);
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
  ['the menu', harness.playToMenu],
  [
    'the end',
    async (page) => {
      await harness.enterLine(page, '3');
      assert.equal((await harness.enterLine(page)).state, 'over');
    },
  ],
];

// The terminal's background as the page's styles set it for the scheme it
// is asked for ([r, g, b]), a point of the terminal with no text (its last
// row's end, at the title), and the page's background.
function colours() {
  const style = getComputedStyle(document.getElementById('screen-box'));
  const probe = document.createElement('div');
  probe.style.color = style.getPropertyValue('--screen-background').trim();
  document.body.append(probe);
  const wanted = getComputedStyle(probe).color.match(/\d+/g).slice(0, 3).map(Number);
  probe.remove();
  const { right, bottom } = document.querySelector('.xterm-screen').getBoundingClientRect();
  return {
    light: matchMedia('(prefers-color-scheme: light)').matches,
    wanted,
    blank: { x: right - 30, y: bottom - 8 },
    width: innerWidth,
    page: getComputedStyle(document.body).backgroundColor,
  };
}

// The colour a screenshot shows at a point of the page.
async function colourAt(page, { x, y }, width) {
  const folder = mkdtempSync(join(tmpdir(), 'varneshika-colour-'));
  try {
    const path = join(folder, 'page.png');
    await page.screenshot(path);
    const png = harness.readPng(path);
    const scale = png.width / width;
    return png.pixel(Math.round(x * scale), Math.round(y * scale));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const schemes = {};
for (const scheme of ['dark', 'light']) {
  for (const [size, options] of [
    ['desktop', { viewport: { width: 1280, height: 720 } }],
    ['phone', { viewport: { width: 390, height: 844 }, touch: true, scale: 2 }],
  ]) {
    const { options: met, note } = harness.asEngineCan({ ...options, colorScheme: scheme });
    test(`axe finds no violation at the title, the menu and the end, ${size}, in the ${scheme} scheme${note}`, harness.skipUnless('colorScheme'), (t) =>
      harness.withGame(t, met, async (page) => {
        await harness.fitted(page);
        const seen = await page.evaluate(colours);
        assert.equal(seen.light, scheme === 'light');
        assert.deepEqual(await colourAt(page, seen.blank, seen.width), seen.wanted, "the terminal in the scheme's colours");
        schemes[scheme] = seen.page;
        for (const [point, reach] of points) {
          await reach(page);
          assert.deepEqual(await violations(page), [], `at ${point}`);
        }
      }));
  }
}
test('the light scheme and the dark have colours of their own', harness.skipUnless('colorScheme'), () => {
  assert.ok(schemes.light !== undefined && schemes.dark !== undefined && schemes.light !== schemes.dark, JSON.stringify(schemes));
});

// Where the engine is asked for no scheme, axe still finds nothing.
test('axe finds no violation at the title, the menu and the end, in the scheme the engine has', (t) =>
  harness.withGame(t, { viewport: { width: 1280, height: 720 } }, async (page) => {
    for (const [point, reach] of points) {
      await reach(page);
      assert.deepEqual(await violations(page), [], `at ${point}`);
    }
  }));

// Notes, in window.spoken, each text the page's live region receives, with
// the time, and in window.painted when the terminal's rows last changed.
function noteSpoken() {
  window.spoken = [];
  const live = document.getElementById('screen-reader-text');
  new MutationObserver((records) => {
    for (const record of records) {
      window.spoken.push(...Array.from(record.addedNodes, (node) => ({ text: node.textContent, at: performance.now() })));
    }
  }).observe(live, { childList: true });
  new MutationObserver(() => (window.painted = performance.now())).observe(document.querySelector('.xterm-rows'), { childList: true, subtree: true, characterData: true });
}

test("the terminal's own words are the page's language, Japanese, and so is the notice of more text than is read out", (t) =>
  harness.withGame(t, {}, async (page) => {
    const words = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      label: document.querySelector('.xterm-helper-textarea').getAttribute('aria-label'),
    }));
    assert.equal(words.lang, 'ja');
    assert.match(words.label, /^[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}ー、。]+$/u);
    // More output at once than is read out (the rest of the run, at Ctrl-D):
    // the notice says so, in Japanese, once.
    await page.evaluate(noteSpoken);
    const before = await harness.state(page);
    await page.press('Control+D');
    await harness.settle(page, before);
    const spoken = (await page.evaluate(() => window.spoken)).map(({ text }) => text).join('');
    const notice = spoken.match(/[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}ー、。]+。$/u);
    assert.ok(notice !== null && spoken.indexOf(notice[0]) === spoken.length - notice[0].length, `spoken: …${spoken.slice(-80)}`);
    assert.ok(spoken.split('\n').length <= 21, `${spoken.split('\n').length} lines read out`);
  }));

// A line of the game's that is a rule drawn across the screen: one
// character repeated, as many times as the page reads out none of.
const RULE = /^\s*(\S)\1{19,}\s*$/u;

test("each text of a whole run reaches the page's live region as it is painted, once, without its rules, and no other region reads it", (t) =>
  harness.withGame(t, { viewport: harness.TALL, init: [[harness.recordTranscript]] }, async (page) => {
    await page.evaluate(noteSpoken);
    const lags = [];
    for (const line of harness.standardRun()) {
      const read = (await harness.transcriptOf(page)).length;
      const pressed = await page.evaluate(() => performance.now());
      await harness.enterLine(page, line);
      // By the time the page says the game waits (two frames after it
      // painted the text), the live region has the text, and only it.
      const shownText = (await harness.transcriptOf(page)).slice(read + line.length + 1);
      const { spoken, painted } = await page.evaluate(() => ({ spoken: window.spoken, painted: window.painted }));
      const text = shownText.split('\n').filter((row) => !RULE.test(row)).join('\n');
      assert.equal(harness.letters(spoken.map(({ text }) => text).join('')), harness.letters(text), `after "${line}"`);
      assert.ok(spoken.every(({ text }) => text.split('\n').every((row) => !RULE.test(row))), `after "${line}": no rule read out`);
      if (spoken.length > 0) {
        lags.push({ spoken: spoken[0].at - pressed, painted: painted - pressed });
      }
      await page.evaluate(() => (window.spoken = []));
    }
    console.log(`web page live region in ${harness.ENGINE}: ${lags.slice(0, 3).map(({ spoken, painted }) => `${spoken.toFixed(0)} ms (painted ${painted.toFixed(0)} ms)`).join(', ')} after Enter`);
    const regions = await page.evaluate(() =>
      Array.from(document.querySelectorAll('[aria-live], [role="status"], [role="log"], [role="alert"]'))
        .filter((region) => !region.closest('[aria-hidden="true"]'))
        .map((region) => region.id),
    );
    assert.deepEqual(regions.sort(), ['run-over', 'screen-reader-text'], "the terminal's own live region is silent");
  }));

// Where Tab takes the focus from the terminal, in order, and back.
for (const [size, options, next] of [
  ['desktop', { viewport: { width: 1280, height: 720 } }, '#notices summary'],
  ['phone', { viewport: { width: 390, height: 844 }, touch: true, scale: 2 }, '#keys button'],
]) {
  const { options: met, note } = harness.asEngineCan(options);
  const expected = met.touch || !options.touch ? next : '#notices summary';
  test(`Tab leaves the terminal for ${expected === next ? next : `${expected} (no keys shown without touch)`}, and Shift+Tab comes back; the game reads no Tab, and the terminal shows its focus, ${size}${note}`, (t) =>
    harness.withGame(t, { ...met, init: [[harness.recordTranscript]] }, async (page) => {
      const outline = () => {
        const style = getComputedStyle(document.getElementById('terminal'), '::after');
        return style.content !== 'none' && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
      };
      assert.ok(await harness.isFocused(page, '.xterm-helper-textarea'));
      assert.ok(await page.evaluate(outline), 'the focus outline');
      await page.press('Tab');
      assert.ok(await harness.isFocused(page, expected), `the focus on ${expected}`);
      assert.ok(!(await page.evaluate(outline)), 'no focus outline on the terminal');
      await page.press('Shift+Tab');
      assert.ok(await harness.isFocused(page, '.xterm-helper-textarea'));
      await harness.enterLine(page);
      const transcript = await harness.transcriptOf(page);
      assert.ok(transcript.startsWith(TITLE_SCREEN + '\n'), 'the line read is empty: no Tab in it');
    }));
}

// Where the terminal is, and whether the focus is in it and it is whole in
// the window.
function terminalSeen() {
  const { top, bottom, height } = document.querySelector('.xterm-screen').getBoundingClientRect();
  return { height, focused: document.activeElement === document.querySelector('.xterm-helper-textarea'), inView: top >= 0 && bottom <= innerHeight };
}

for (const [size, options] of [
  ['desktop', { viewport: { width: 1280, height: 720 } }],
  ['phone', { viewport: { width: 390, height: 844 }, touch: true, scale: 2 }],
]) {
  const { options: met, note } = harness.asEngineCan(options);
  test(`the notices open below the game, which keeps its height; the keyboard goes back only to a terminal in view, and closing them gives the focus back, ${size}${note}`, (t) =>
    harness.withGame(t, met, async (page) => {
      await harness.fitted(page);
      const before = await page.evaluate(terminalSeen);
      assert.ok(before.focused && before.inView);
      // Scrolled down to them, as a player does, and opened.
      await page.evaluate(() => document.querySelector('#notices summary').scrollIntoView({ block: 'end' }));
      const { x, y } = await harness.centreOf(page, '#notices summary');
      await page.click(x, y);
      // (Opened, the page scrolls to them: up to 5 s.)
      await page.waitFor(() => document.getElementById('notices').open && document.querySelector('#notices pre').getBoundingClientRect().top < innerHeight, null, 5000);
      await harness.fitted(page);
      const open = await page.evaluate(() => ({
        notices: document.querySelector('#notices pre').getBoundingClientRect().top,
        height: innerHeight,
        focused: document.activeElement === document.querySelector('#notices summary'),
      }));
      assert.ok(open.notices < open.height, `the notices in view, at ${open.notices} px`);
      assert.ok(open.focused, 'the focus with the notices');
      assert.equal((await page.evaluate(terminalSeen)).height, before.height, "the terminal's height");
      // Back by the keyboard: whatever it goes to, a terminal it goes to is
      // in view.
      await page.press('Shift+Tab');
      const back = await page.evaluate(terminalSeen);
      assert.ok(!back.focused || back.inView, 'no focus in a terminal out of view');
      await page.press('Tab');
      assert.ok(await harness.isFocused(page, '#notices summary'));
      await page.press('Enter');
      await page.waitFor(() => document.activeElement === document.querySelector('.xterm-helper-textarea'), null, 5000);
      const closed = await page.evaluate(terminalSeen);
      assert.ok(closed.focused && closed.inView, 'the focus back in the terminal, in view');
      assert.equal(closed.height, before.height);
      assert.equal(await page.evaluate(() => scrollY), 0, 'the page at its top');
    }));
}

// The focus ring, in a screenshot: on each side of the terminal, across
// the middle of that side, a run of the ring's colour at least RING CSS
// pixels deep near the terminal's edge (outside it where the room leaves
// space, over its rows' edge where they take the whole width).
const RING = 2;
// Where the terminal is, and the ring's colour as [r, g, b].
function ringPlace() {
  const { left, right, top, bottom } = document.getElementById('terminal').getBoundingClientRect();
  const probe = document.createElement('div');
  probe.style.color = getComputedStyle(document.getElementById('screen-box')).getPropertyValue('--focus-ring');
  document.body.append(probe);
  const ring = getComputedStyle(probe).color.match(/\d+/g).slice(0, 3).map(Number);
  probe.remove();
  return { left, right, top, bottom, ring, width: innerWidth };
}
for (const size of [
  { viewport: { width: 320, height: 568 }, touch: true, scale: 2 },
  { viewport: { width: 280, height: 653 }, touch: true, scale: 2 },
  { viewport: { width: 1280, height: 720 } },
  { viewport: { width: 320, height: 180 }, scale: 4 },
]) {
  const { options, note } = harness.asEngineCan(size);
  const name = `${size.viewport.width}×${size.viewport.height}${size.scale === 4 ? ' (1280×720 at 400 %)' : ''}`;
  test(`the terminal's focus ring is seen on all four sides, at least ${RING} px deep, ${name}${note}`, (t) =>
    harness.withGame(t, options, async (page) => {
      await harness.fitted(page);
      const place = await page.evaluate(ringPlace);
      const folder = mkdtempSync(join(tmpdir(), 'varneshika-ring-'));
      try {
        const path = join(folder, 'ring.png');
        await page.screenshot(path);
        const png = harness.readPng(path);
        const scale = png.width / place.width;
        const isRing = (x, y) => png.pixel(x, y).every((value, index) => Math.abs(value - place.ring[index]) <= 24);
        // The longest run of the ring's colour, in CSS pixels, across the
        // edge at (x, y) along (dx, dy), 6 px either way.
        const depth = (x, y, dx, dy) => {
          let most = 0;
          let run = 0;
          for (let step = -6 * scale; step <= 6 * scale; ++step) {
            const px = Math.round(x * scale) + dx * step;
            const py = Math.round(y * scale) + dy * step;
            run = px >= 0 && py >= 0 && px < png.width && py < png.height && isRing(px, py) ? run + 1 : 0;
            most = Math.max(most, run);
          }
          return most / scale;
        };
        const middle = { x: (place.left + place.right) / 2, y: (place.top + place.bottom) / 2 };
        const sides = {
          left: depth(place.left, middle.y, 1, 0),
          right: depth(place.right, middle.y, 1, 0),
          top: depth(middle.x, place.top, 0, 1),
          bottom: depth(middle.x, place.bottom, 0, 1),
        };
        for (const [side, deep] of Object.entries(sides)) {
          assert.ok(deep >= RING, `${side}: ${deep} px of the ring (${JSON.stringify(sides)})`);
        }
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
    }));
}

test('the end of a run is announced by a live region that was there, empty, all along and receives its text', (t) =>
  harness.withGame(t, {}, async (page) => {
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
    const before = await harness.state(page);
    await page.press('Control+D');
    assert.equal((await harness.settle(page, before)).state, 'over');
    const over = await page.evaluate(region);
    assert.equal(over.seen, during.seen, 'the same region');
    assert.ok(over.shown);
    assert.match(over.text, /^ゲームは終了しました。/);
  }));
