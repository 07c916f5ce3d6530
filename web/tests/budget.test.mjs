// What the page may do: load nothing beside itself, do no work at all while
// the game waits for the player, and keep to a
// Content-Security-Policy that lets it load nothing and run only its own
// scripts and styles, which a whole run keeps to (every test notes a
// breach of it as a fault), in each engine. Its size and times are
// measured by web/bench.mjs.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import * as harness from './harness/index.mjs';

harness.withEngine();

test('the page is one file: nothing is loaded from another (its size is the benchmark\'s)', () => {
  const html = readFileSync(harness.BUILT_PAGE, 'utf8');
  assert.doesNotMatch(html, /<(script|link|img|iframe)\b[^>]*\b(src|href)="(?!data:)/i, 'nothing is loaded from another file');
});

test('while the game waits for a key, nothing is scheduled: the wait is no loop', async () => {
  // Keeps every timer, frame and message the page asks for until it has
  // run or been cancelled, with the task that asked. Once none is left,
  // nothing more can run until something comes from outside (a key, a
  // resize); a loop always leaves its next turn waiting.
  const count = () => {
    const pending = new Map();
    let next = 0;
    let task = 0;
    let taskMarked = false;
    // Tells tasks apart: what one task asks for has the same number.
    window.currentTask = () => {
      if (!taskMarked) {
        taskMarked = true;
        queueMicrotask(() => {
          taskMarked = false;
          task += 1;
        });
      }
      return task;
    };
    window.pendingWork = pending;
    window.unnotedTimeout = window.setTimeout;
    const settled = () => {
      if (pending.size === 0 && window.whenIdle) {
        window.whenIdle();
      }
    };
    const scheduled = (name, callback) => {
      const key = ++next;
      pending.set(key, { name, task: window.currentTask() });
      return [key, function (...args) {
        if (name !== 'setInterval') {
          pending.delete(key);
        }
        try {
          return typeof callback === 'function' ? callback.apply(this, args) : undefined;
        } finally {
          settled();
        }
      }];
    };
    for (const [name, cancel] of [['setTimeout', 'clearTimeout'], ['setInterval', 'clearInterval'],
      ['requestAnimationFrame', 'cancelAnimationFrame'], ['requestIdleCallback', 'cancelIdleCallback']]) {
      const original = window[name];
      const originalCancel = window[cancel];
      if (original === undefined) {
        continue;
      }
      const keys = new Map();
      window[name] = function (callback, ...rest) {
        const [key, wrapped] = scheduled(name, callback);
        const id = original.call(this, wrapped, ...rest);
        keys.set(id, key);
        return id;
      };
      window[cancel] = function (id) {
        pending.delete(keys.get(id));
        keys.delete(id);
        originalCancel.call(this, id);
        settled();
      };
    }
    // A message to the page itself is pending until it arrives.
    const post = window.postMessage;
    const posted = [];
    window.postMessage = function (...args) {
      const [key] = scheduled('postMessage');
      posted.push(key);
      return post.apply(this, args);
    };
    window.addEventListener('message', () => {
      pending.delete(posted.shift());
      queueMicrotask(settled);
    }, true);
  };
  const game = await harness.openGame(harness.BUILT_PAGE, { init: [[count]] });
  try {
    await harness.firstWait(game.page);
    await harness.fitted(game.page);
    // What is still pending once the page has nothing left to run, or, if
    // that never comes (a loop), what keeps it busy. What the task that
    // runs this script has asked for is the driver's own (WebKit's runs a
    // script inside a timer of its own).
    const left = await game.page.evaluate(() => new Promise((done) => {
      const now = window.currentTask();
      for (const [key, work] of window.pendingWork) {
        if (work.task === now) {
          window.pendingWork.delete(key);
        }
      }
      const names = () => [...window.pendingWork.values()].map((work) => work.name);
      window.whenIdle = () => done([]);
      // (A bound on a loop, in a timer that is not counted.)
      window.unnotedTimeout(() => done(names()), 5000);
      if (window.pendingWork.size === 0) {
        done([]);
      }
    }));
    console.log(`web page while waiting in ${harness.ENGINE}: ${left.length} timers, frames or messages left pending`);
    assert.deepEqual(left, []);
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
      assert.ok(await harness.faultHeard(page.faults, blocked, 5000), 'the console says it blocked the script');
      page.faults.splice(0, page.faults.length, ...page.faults.filter((fault) => !blocked(fault)));
    }
  }));
