// Puts the page's Content-Security-Policy into the built page, in place of
// %CONTENT_SECURITY_POLICY% in its <meta>: nothing may be loaded or sent
// (default-src 'none', and no <base> or form to send anywhere); scripts
// and styles only those the page holds, each by the SHA-256 hash of its
// text, the scripts in <template id="scripts"> too, which the page's first
// script runs; and WebAssembly compiled from the page's own bytes
// ('wasm-unsafe-eval'). Run after the link, on the page as emscripten
// wrote it and once the notices are in: emscripten puts its own script in.
//
// The terminal's own rules go in through stylesheets that page.js makes
// (CSSOM, which no policy governs), and the style elements it makes for
// them stay empty: the policy admits an empty style element (the hash of
// no text), and no other beyond the page's own. The terminal colours the
// cells of a selection through their style attributes, which no hash
// covers, so style attributes are admitted (style-src-attr), as they can
// load nothing where nothing else may be loaded. The page's icon is in the
// page (img-src data:). The page's own markup has no style attribute and
// no event handler attribute.
//
//   node page_policy.mjs PAGE
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const MARKER = '%CONTENT_SECURITY_POLICY%';
const [page] = process.argv.slice(2);
if (page === undefined) {
  console.error('usage: node page_policy.mjs PAGE');
  process.exit(2);
}
const html = readFileSync(page, 'utf8');

function fail(problem) {
  console.error(`page_policy: ${page}: ${problem}`);
  process.exit(1);
}

// The text of each <script> and <style> of the page, in order, read as the
// browser's parser reads them: a comment is skipped, and an element's text
// runs to its end tag.
function inlineTexts() {
  const found = { script: [], style: [] };
  const start = /<!--|<(script|style)\b[^>]*>/gi;
  for (let at = 0; ; ) {
    start.lastIndex = at;
    const tag = start.exec(html);
    if (tag === null) {
      return found;
    }
    if (tag[0] === '<!--') {
      const end = html.indexOf('-->', tag.index + 4);
      at = end === -1 ? html.length : end + 3;
      continue;
    }
    const name = tag[1].toLowerCase();
    if (/\ssrc\s*=/i.test(tag[0])) {
      fail(`a <${name}> that loads a file`);
    }
    const textStart = tag.index + tag[0].length;
    const end = html.slice(textStart).search(new RegExp(`</${name}`, 'i'));
    if (end === -1) {
      fail(`a <${name}> that never ends`);
    }
    found[name].push(html.slice(textStart, textStart + end));
    at = textStart + end;
  }
}

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const { script, style } = inlineTexts();
// Outside the scripts' and styles' texts: no style or event handler
// attribute.
let markup = html;
for (const text of [...script, ...style]) {
  markup = markup.replace(text, '');
}
const refused = markup.match(/<[a-z][^>]*\s(style|on[a-z]+)\s*=[^>]*>/i);
if (refused) {
  fail(`the page's own markup has a ${refused[1]} attribute: ${refused[0].slice(0, 80)}`);
}
if (html.split(MARKER).length !== 2) {
  fail(`not one place for the policy (${MARKER})`);
}

const policy = [
  "default-src 'none'",
  `script-src 'wasm-unsafe-eval' ${[...new Set(script.map(hash))].join(' ')}`,
  `style-src ${[...new Set([...style, ''].map(hash))].join(' ')}`,
  "style-src-attr 'unsafe-inline'",
  'img-src data:',
  "base-uri 'none'",
  "form-action 'none'",
].join('; ');
writeFileSync(page, html.replace(MARKER, policy));
console.log(`page_policy: ${script.length} scripts and ${style.length} styles by their hashes`);
