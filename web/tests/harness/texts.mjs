// What the game says and what a player types, as the tests read them: the
// texts and the table of typed cases as the build wrote them
// (VARNESHIKA_TEXTS), and the standard run's keys (VARNESHIKA_KEYS).
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

// The game's texts as the build wrote them for the tests (texts.json, from
// tools/build_texts.py): { columns, texts }, each text by its name,
// a table as a list.
let texts = null;
export function gameTexts() {
  texts ??= JSON.parse(readFileSync(process.env.VARNESHIKA_TEXTS, 'utf8'));
  return texts;
}

// The menu as a terminal shows it, and the whole screen up to its first
// showing with Enter at every wait.
export function menuScreens() {
  const { TITLE_SCREEN, PROLOGUE_PAGES, SEPARATOR_LINE, MENU_HEADLINE, MENU_OPTIONS } = gameTexts().texts;
  const menu = MENU_HEADLINE + MENU_OPTIONS;
  return { menu, toMenu: [TITLE_SCREEN, ...PROLOGUE_PAGES].join('\n') + '\n' + SEPARATOR_LINE + menu };
}

// The standard run's lines (tests/transcripts/full_run.keys), without the
// line break that ends the last.
export function standardRun() {
  return readFileSync(process.env.VARNESHIKA_KEYS, 'utf8').split('\n').slice(0, -1);
}

// The rows of the typing table (tests/transcripts/typing.tsv, as the build
// checked it and wrote it into typing.json) that apply to the web page. Each
// is { what, typed, utf8, waits, paths, how }: `typed` as the table writes
// it (a \xHH in it is a raw byte), `utf8` its bytes in hexadecimal, `paths`
// the paths it applies on.
export function typingRows() {
  const rows = join(dirname(process.env.VARNESHIKA_TEXTS), 'typing.json');
  return JSON.parse(readFileSync(rows, 'utf8')).filter((row) => row.paths.includes('web'));
}
