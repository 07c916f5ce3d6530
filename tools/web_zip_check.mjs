// Checks the web game for a static host (tools/web_zip.mjs) as a player's
// browser takes it: the zip unpacked and served on 127.0.0.1 (a free port),
// opened in Debian's Chromium. Its manifest has no errors and the page no
// installability errors (as Chromium's DevTools protocol reports them), its
// service worker activates, and once the server is gone a reload plays the
// standard run to its end notice, with no script error and no breach of the
// page's policy.
//
//   node tools/web_zip_check.mjs ZIP NODE_MODULES KEYS TEXTS_JSON
// NODE_MODULES holds playwright-core (the page's tests' own, web/package.json);
// KEYS is tests/transcripts/full_run.keys, TEXTS_JSON the build's texts.json;
// VARNESHIKA_CHROMIUM names the browser.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';

const [zip, modules, keys, texts] = process.argv.slice(2);
if (texts === undefined) {
  console.error('usage: node tools/web_zip_check.mjs ZIP NODE_MODULES KEYS TEXTS_JSON');
  process.exit(2);
}
const { chromium } = createRequire(resolve(modules, 'playwright-core', 'package.json'))('playwright-core');
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };
// A run's longest wait for the page, in ms: a step is over when the page says so.
const STEP = 10000;

const work = mkdtempSync(join(tmpdir(), 'varneshika-web-zip-check-'));
let browser = null;
let server = null;
try {
  execFileSync('unzip', ['-q', zip, '-d', work]);
  const [folder] = readdirSync(work);
  const site = join(work, folder);

  // The host: the folder's files as a static host serves them, and nothing else.
  const requests = [];
  server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://host/').pathname);
    requests.push(path);
    const file = normalize(join(work, path.endsWith('/') ? `${path}index.html` : path));
    let body;
    try {
      body = file.startsWith(site) ? readFileSync(file) : null;
    } catch {
      body = null;
    }
    if (body === null) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' }).end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/${folder}/`;

  // A profile of its own, as a player's browser has: an incognito one
  // installs nothing.
  browser = await chromium.launchPersistentContext(join(work, 'profile'), {
    executablePath: process.env.VARNESHIKA_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim(),
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    viewport: { width: 1100, height: 4000 },
  });
  const context = browser;
  const page = context.pages()[0] ?? (await context.newPage());
  const faults = [];
  page.on('pageerror', (error) => faults.push(`script error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      faults.push(`console ${message.type()}: ${message.text()}`);
    }
  });
  await page.addInitScript(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation', (event) => window.violations.push(`${event.effectiveDirective} ${event.blockedURI}`));
  });
  await page.goto(url);

  // The service worker, once it has cached the game.
  const activated = await page.evaluate(
    () =>
      navigator.serviceWorker.ready.then(
        (registration) =>
          new Promise((resolve) => {
            const worker = registration.active;
            if (worker.state === 'activated') {
              resolve(worker.state);
            }
            worker.addEventListener('statechange', () => worker.state === 'activated' && resolve(worker.state));
          }),
      ),
  );
  assert.equal(activated, 'activated');
  console.log(`web_zip_check: ${folder}: its service worker is activated`);

  const cdp = await context.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'the manifest has errors');
  assert.ok(manifest.url.endsWith('/manifest.webmanifest'), `the page's manifest is ${manifest.url}`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'the page cannot be installed');
  console.log(`web_zip_check: ${folder}: its manifest has no errors, and it can be installed`);

  // Offline: no host at all, and the page reloaded from what the worker kept.
  const seen = requests.length;
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  server = null;
  await page.reload();
  const lines = readFileSync(keys, 'utf8').split('\n').slice(0, -1);
  const waitFor = (fn, arg) => page.waitForFunction(fn, arg, { timeout: STEP });
  await waitFor(() => document.body.dataset.state === 'waiting');
  for (const line of lines) {
    const waits = Number(await page.evaluate(() => document.body.dataset.waits));
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await waitFor(
      (before) => (document.body.dataset.state === 'waiting' && Number(document.body.dataset.waits) > before) || document.body.dataset.state === 'over',
      waits,
    );
  }
  assert.equal(await page.evaluate(() => document.body.dataset.state), 'over', 'the offline run did not end');
  const screen = await page.evaluate(() => document.querySelector('.xterm-rows').textContent.replaceAll('\u00a0', ' '));
  const notice = JSON.parse(readFileSync(texts, 'utf8')).texts.END_NOTICE.trim().split('\n').at(-1);
  assert.ok(screen.replace(/\s/g, '').includes(notice.replace(/\s/g, '')), `the offline run's screen does not end with "${notice}"`);
  assert.deepEqual([...faults, ...(await page.evaluate(() => window.violations))], []);
  console.log(`web_zip_check: ${folder}: offline (its host gone after ${seen} requests), a reload plays the standard run to its end notice`);
} finally {
  await browser?.close();
  server?.close();
  rmSync(work, { recursive: true, force: true });
}
