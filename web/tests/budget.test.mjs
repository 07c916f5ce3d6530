// What the page costs and may do: one file of at most 1 MiB (the figure is
// printed), no work at all while the game waits for the player, and a
// Content-Security-Policy that lets it load nothing and run only its own
// scripts and styles, which a whole run keeps to (every test notes a
// breach of it as a fault), in each engine. Its times are measured by
// web/bench.mjs.
import assert from 'node:assert/strict';
import { readFileSync, statSync } from 'node:fs';
import { test } from 'node:test';

import * as harness from './harness/index.mjs';

const MOST_BYTES = 1024 * 1024;

harness.withEngine();

test('the page is one file of at most 1 MiB', () => {
  const bytes = statSync(harness.BUILT_PAGE).size;
  console.log(`web page size: ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB, limit ${MOST_BYTES / 1024} KiB)`);
  assert.ok(bytes <= MOST_BYTES);
  const html = readFileSync(harness.BUILT_PAGE, 'utf8');
  assert.doesNotMatch(html, /<(script|link|img|iframe)\b[^>]*\b(src|href)="(?!data:)/i, 'nothing is loaded from another file');
});

test('while the game waits for a key, nothing is scheduled: the wait is no loop', async () => {
  // Notes every timer, frame and message the page asks for.
  const count = () => {
    window.scheduled = [];
    window.unnotedTimeout = window.setTimeout;
    for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame', 'requestIdleCallback', 'postMessage']) {
      const original = window[name];
      window[name] = function (...args) {
        window.scheduled.push(name);
        return original.apply(this, args);
      };
    }
  };
  const game = await harness.openGame(harness.BUILT_PAGE, { init: [[count]] });
  try {
    await harness.firstWait(game.page);
    await harness.fitted(game.page);
    // Counted inside the page, from one script: a driver may schedule a
    // timer of its own for each script it runs there (WebKit's does).
    const during = await game.page.evaluate(async () => {
      const from = window.scheduled.length;
      await new Promise((second) => window.unnotedTimeout(second, 1000));
      return window.scheduled.slice(from);
    });
    console.log(`web page while waiting 1 s in ${harness.ENGINE}: ${during.length} timers, frames or messages scheduled`);
    assert.deepEqual(during, []);
  } finally {
    await game.close();
  }
});

// The page's policy, as its <meta> has it, with the SHA-256 hash of each of
// its scripts (those the first one runs too) and style elements.
function policyAndHashes() {
  const base64 = (bytes) => btoa(String.fromCharCode(...new Uint8Array(bytes)));
  const hash = async (text) => `'sha256-${base64(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)))}'`;
  // (The page's own: after its policy. WebKit's driver puts a script of
  // its own first.)
  const policy = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
  const scripts = [...document.querySelectorAll('script'), ...document.getElementById('scripts').content.querySelectorAll('script')].filter(
    (script) => !script.isConnected || policy.compareDocumentPosition(script) & Node.DOCUMENT_POSITION_FOLLOWING,
  );
  return Promise.all([
    policy.content,
    Promise.all(scripts.map((script) => hash(script.text))),
    // Each style element's own text (the terminal's stay empty: page.js
    // reads their rules in as stylesheets).
    Promise.all(Array.from(document.querySelectorAll('style'), (style) => hash(Object.getOwnPropertyDescriptor(Node.prototype, 'textContent').get.call(style)))),
  ]);
}

test("the page's policy: nothing loaded, its own scripts and styles by their hashes, WebAssembly from its own bytes; a whole run keeps to it, and a script of another's does not run", (t) =>
  harness.withGame(t, {}, async (page) => {
    const [policy, scripts, styles] = await page.evaluate(policyAndHashes);
    const directives = Object.fromEntries(policy.split(/\s*;\s*/).map((directive) => {
      const [name, ...sources] = directive.split(/\s+/);
      return [name, sources];
    }));
    assert.deepEqual(directives['default-src'], ["'none'"]);
    assert.deepEqual(directives['base-uri'], ["'none'"]);
    assert.deepEqual(directives['form-action'], ["'none'"]);
    assert.deepEqual(directives['script-src'].sort(), ["'wasm-unsafe-eval'", ...new Set(scripts)].sort());
    for (const style of styles) {
      assert.ok(directives['style-src'].includes(style), `the hash of a style of the page, ${style}`);
    }
    assert.ok(!policy.includes("'unsafe-eval'") && !/style-src [^;]*'unsafe-inline'/.test(policy), policy);
    for (const line of harness.standardRun()) {
      await harness.enterLine(page, line);
    }
    // (closeChecked, after this, finds no breach.) One that is not the page's:
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.ranAnother = true;';
      document.body.append(script);
    });
    // The policy reports it (in a task of its own).
    await page.waitFor(() => window.violations.length > 0, null, 5000);
    const breaches = await page.evaluate(() => window.violations.splice(0));
    assert.equal(await page.evaluate(() => window.ranAnother === true), false, 'a script of another did not run');
    assert.equal(breaches.length, 1, `${breaches}`);
    assert.match(breaches[0], /^policy violation: script-src/);
    // The engine says so in its console too, where its driver hears it
    // (not WebKit's): that is no fault of the page's.
    if (harness.ENGINE !== 'webkit') {
      const blocked = (fault) => /inline script/i.test(fault);
      for (let waited = 0; !page.faults.some(blocked) && waited < 5000; waited += 50) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      assert.ok(page.faults.some(blocked), 'the console says it blocked the script');
      page.faults.splice(0, page.faults.length, ...page.faults.filter((fault) => !blocked(fault)));
    }
  }));
