// Writes the page's shell for emscripten: web/shell.html with the terminal
// (xterm.js, its ES module build, and its styles, as web/vendor/xterm/ holds
// them, checked against its SHA256SUMS) and the page's own scripts (its
// first script, its line editor and page.js) and styles put inside it, so
// that the built page needs no other file. The third-party notices and the
// page's Content-Security-Policy are put in after the link
// (tools/notices.py, web/page_policy.mjs), which alone knows what the wasm
// holds and what emscripten's script is.
//
//   node build_shell.mjs SOURCE_DIR SHELL XTERM_DIR TEXTS_JSON ROWS_PROGRAM OUTPUT VERSION
//
// SHELL is web/shell.html with its Japanese marked where it may break
// (web/phrases.py); ROWS_PROGRAM, run with node, prints the rows of the
// game's tallest text at each width (web/tallest_text.cpp), which go into
// the page as <body data-rows>.
//
// From the game's texts as the build wrote them (tools/build_texts.py): the
// most columns the terminal takes, the most a line of the texts may take
// (VARNESHIKA_COLUMNS, set in cmake/Texts.cmake), go into the page as <body
// data-columns>, where the page's scripts read them, and the menu's options
// as <body data-options>, which a tap chooses; the title screen goes into
// the page as its first content, shown at once, its prompt (its last line)
// in an element of its own, #title-prompt. VERSION, the
// project's, goes into the page's title, heading and footer.
//
// The terminal's module is made a script that runs when it is put into the
// page: its code inside a function, whose result, the module's one export,
// is the global Terminal.
//
// emscripten reads the shell through its preprocessor, which takes any line
// that starts with "#" outside a <style> as a directive of its own; such a
// line, or a "</script" inside a script, stops the build here instead.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [sourceDir, shellFile, xtermDir, textsJson, rowsProgram, output, version] = process.argv.slice(2);
if (version === undefined) {
  console.error('usage: node build_shell.mjs SOURCE_DIR SHELL XTERM_DIR TEXTS_JSON ROWS_PROGRAM OUTPUT VERSION');
  process.exit(2);
}

function read(path) {
  return readFileSync(path, 'utf8');
}

// A text as HTML, on one line of the shell: emscripten's preprocessor would
// take a line starting with "#" and drop empty lines, so "#" and every line
// break are written as references.
function html(text) {
  const references = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', '#': '&#35;', '\n': '&#10;' };
  return text.replace(/[&<>"#\n]/g, (character) => references[character]);
}

const { columns, texts } = JSON.parse(read(textsJson));
if (!Number.isInteger(columns) || columns < 1 || typeof texts.TITLE_SCREEN !== 'string' || typeof texts.MENU_OPTIONS !== 'string') {
  throw new Error(`${textsJson}: no columns, TITLE_SCREEN or MENU_OPTIONS`);
}
const rows = execFileSync(process.execPath, [rowsProgram], { encoding: 'utf8' }).trim();
if (!/^\d+(,\d+)*$/.test(rows)) {
  throw new Error(`${rowsProgram}: printed no rows at each width, with commas between`);
}
// The title screen, its last line, the prompt, in an element of its own.
const titleLines = texts.TITLE_SCREEN.trimEnd().split('\n');
const titleScreen = `${html(titleLines.slice(0, -1).join('\n') + '\n')}<span id="title-prompt">${html(titleLines.at(-1))}</span>`;

// A script as it goes into the page: without its source map comment, which
// would name a file the page does not have.
function script(path) {
  const text = read(path).replace(/^\/\/# sourceMappingURL=.*$/gm, '').trimEnd();
  if (/<\/script/i.test(text)) {
    throw new Error(`${path}: "</script" would end the page's script early`);
  }
  const directive = text.split('\n').findIndex((line) => line.trimStart().startsWith('#'));
  if (directive !== -1) {
    throw new Error(`${path}:${directive + 1}: a line starting with "#" would be read by emscripten as a directive`);
  }
  return text;
}

// The vendored terminal, byte for byte as web/vendor/update_xterm.sh brought it.
for (const line of read(join(xtermDir, 'SHA256SUMS')).trimEnd().split('\n')) {
  const [sum, name] = line.split(/ +/);
  const actual = createHash('sha256').update(readFileSync(join(xtermDir, name))).digest('hex');
  if (actual !== sum) {
    throw new Error(`${join(xtermDir, name)}: not the file that SHA256SUMS names (web/vendor/update_xterm.sh brings it)`);
  }
}
// The terminal's module as a script: everything but its export inside a
// function that returns what the module exports as Terminal.
function moduleAsScript(path) {
  const text = script(path);
  const exports = [...text.matchAll(/\bexport\s*\{([^}]*)\}\s*;?/g)];
  const exported = exports.length === 1 && exports[0][1].trim().match(/^([\w$]+) as Terminal$/);
  if (!exported || /^\s*import\b/m.test(text)) {
    throw new Error(`${path}: not a module whose one export is Terminal, with no import`);
  }
  const body = text.replace(exports[0][0], '').trimEnd();
  return `const Terminal = (() => {\n'use strict';\n${body}\nreturn ${exported[1]};\n})();`;
}

const parts = {
  XTERM_CSS: read(join(xtermDir, 'xterm.css')).trimEnd(),
  PAGE_CSS: read(join(sourceDir, 'page.css')).trimEnd(),
  START_JS: script(join(sourceDir, 'start.js')),
  XTERM_JS: moduleAsScript(join(xtermDir, 'xterm.mjs')),
  LINE_EDITOR_JS: script(join(sourceDir, 'line_editor.js')),
  PAGE_JS: script(join(sourceDir, 'page.js')),
  COLUMNS: String(columns),
  ROWS: rows,
  MENU_OPTIONS: html(texts.MENU_OPTIONS.trim()),
  TITLE_SCREEN: titleScreen,
  VERSION: version,
};

const shell = read(shellFile).replace(/@([A-Z_]+)@/g, (marker, name) => {
  if (!(name in parts)) {
    throw new Error(`shell.html: no part named ${marker}`);
  }
  return parts[name];
});
writeFileSync(output, shell);
