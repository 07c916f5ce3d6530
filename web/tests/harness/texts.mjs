// What the game says and what a player types, as the tests read them: the
// texts as the build wrote them (VARNESHIKA_TEXTS), the standard run's keys
// (VARNESHIKA_KEYS) and the table of typed cases (VARNESHIKA_TYPING).
import { readFileSync } from 'node:fs';

// The game's texts as the build wrote them for the tests (texts.json, from
// tools/build_texts.py): { columns, texts }, each text by its name, a table
// as a list.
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

// The rows of the typing table (tests/transcripts/typing.tsv; its header
// says what the columns are) that apply to the web page: those whose paths
// are "all" or include "web". Each is { typed, waits, paths, how, what }, with
// `typed` as written there (a \xHH in it is a raw byte) and `paths` a list.
export function typingRows() {
  const path = process.env.VARNESHIKA_TYPING;
  const [header, ...rows] = readFileSync(path, 'utf8')
    .split('\n')
    .filter((line) => line !== '' && !line.startsWith('#'));
  const columns = header.split('\t');
  if (columns.join(' ') !== 'typed waits paths how what') {
    throw new Error(`${path}: the columns are ${columns.join(', ')}, not typed, waits, paths, how, what`);
  }
  return rows
    .map((line) => {
      const fields = line.split('\t');
      if (fields.length !== columns.length || !/^\d+$/.test(fields[1])) {
        throw new Error(`${path}: not a row of ${columns.length} columns with a number of waits: ${JSON.stringify(line)}`);
      }
      const [typed, waits, paths, how, what] = fields;
      return { typed, waits: Number(waits), paths: paths.split(' '), how, what };
    })
    .filter((row) => row.paths.includes('all') || row.paths.includes('web'));
}
