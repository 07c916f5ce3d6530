// Writes the page's shell for emscripten: web/shell.html with the terminal
// (xterm.js, its styles and licence) and the page's own scripts (its line
// editor and page.js) and styles put inside it, so that the built page needs
// no other file.
//
//   node build_shell.mjs SOURCE_DIR NODE_MODULES TEXTS_JSON OUTPUT VERSION
//
// From the game's texts as the build wrote them (tools/build_texts.py): the
// terminal's columns, the most a line of the texts may take
// (VARNESHIKA_COLUMNS, set in cmake/Texts.cmake), go into the page as <body
// data-columns>, where the page's script reads them, and as the custom
// property --columns of its styles, which size the title screen that the
// page shows without JavaScript; the title screen goes into that. VERSION, the project's, goes into the page's title,
// heading and footer.
//
// emscripten reads the shell through its preprocessor, which takes any line
// that starts with "#" outside a <style> as a directive of its own; such a
// line, or a "</script" inside a script, stops the build here instead.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [sourceDir, nodeModules, textsJson, output, version] = process.argv.slice(2);
if (version === undefined) {
  console.error('usage: node build_shell.mjs SOURCE_DIR NODE_MODULES TEXTS_JSON OUTPUT VERSION');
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
if (!Number.isInteger(columns) || columns < 1 || typeof texts.TITLE_SCREEN !== 'string') {
  throw new Error(`${textsJson}: no columns or no TITLE_SCREEN`);
}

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

const xterm = join(nodeModules, '@xterm', 'xterm');
const licence = read(join(xterm, 'LICENSE')).trimEnd();
if (licence.includes('--')) {
  throw new Error('the xterm.js licence cannot go inside an HTML comment');
}
const parts = {
  XTERM_CSS: read(join(xterm, 'css', 'xterm.css')).trimEnd(),
  PAGE_CSS: read(join(sourceDir, 'page.css')).trimEnd(),
  XTERM_LICENSE: licence,
  XTERM_JS: script(join(xterm, 'lib', 'xterm.js')),
  LINE_EDITOR_JS: script(join(sourceDir, 'line_editor.js')),
  PAGE_JS: script(join(sourceDir, 'page.js')),
  COLUMNS: String(columns),
  TITLE_SCREEN: html(texts.TITLE_SCREEN.trimEnd()),
  VERSION: version,
};

const shell = read(join(sourceDir, 'shell.html')).replace(/@([A-Z_]+)@/g, (marker, name) => {
  if (!(name in parts)) {
    throw new Error(`shell.html: no part named ${marker}`);
  }
  return parts[name];
});
writeFileSync(output, shell);
