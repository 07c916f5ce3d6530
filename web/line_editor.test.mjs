// The page's line editor without a browser: each case types keys and input
// events into it, and has the game read from it, and compares what the
// terminal was told to show and what each read of the game got.
//
//   node --test web/line_editor.test.mjs
import assert from 'node:assert/strict';
import { test } from 'node:test';

import lineEditor from './line_editor.js';

const { createLineEditor } = lineEditor;

// The steps of a case: a string is what the keys type (as the terminal sends
// it); the others are an input event with no key, a read of the game, and a
// new run.
const input = (inputType, data = null) => ({ input: [inputType, data] });
const pasted = (text) => ({ paste: text });
const read = (size = 100) => ({ read: size });
// The start of a new run.
const RESET = { reset: true };
// The screen changed: a read that waits is given null.
const SHOW_AGAIN = { showAgain: true };

// What the terminal shows to erase a character of one cell, and of two.
const BACK = '\b \b';
const BACK_WIDE = '\b\b  \b\b';
// A line longer than a row of the terminal: on the screen the wide
// characters after it go on to the next row.
const LONG = 'x'.repeat(100);

// Each case: its steps; `shown`, everything written to the terminal; `got`,
// what each read got, in order: a string as its UTF-8 bytes, or bytes,
// 'again' for null, and null for a read that still waits. `waited`, where
// given, is how many reads found no line and still wait; `line`, where
// given, the line being typed at the end.
const cases = [
  {
    name: 'a typed line is echoed and goes to the game only with its Enter',
    steps: [read(), 'ab', read()],
    shown: 'ab',
    got: [null, null],
    waited: 1,
  },
  { name: 'Enter hands the line over with its line break', steps: [read(), 'ab\r'], shown: 'ab\n', got: ['ab\n'] },
  { name: 'a line break typed (LF) is Enter too', steps: ['a\n', read()], shown: 'a\n', got: ['a\n'] },
  {
    name: 'lines typed before the game reads wait for it, one line to each read',
    steps: ['1\r2\r', read(), read(), read()],
    shown: '1\n2\n',
    got: ['1\n', '2\n', null],
  },
  {
    name: 'Japanese, full-width and emoji go to the game as their UTF-8 bytes',
    steps: ['あ漢３ｱ🌙\r', read()],
    shown: 'あ漢３ｱ🌙\n',
    got: ['あ漢３ｱ🌙\n'],
  },
  {
    name: 'Backspace (DEL or Ctrl-H) takes back a character of one cell and one of two',
    steps: ['ab\x7fあ\b\r', read()],
    shown: `ab${BACK}あ${BACK_WIDE}\n`,
    got: ['a\n'],
  },
  { name: 'Backspace on an empty line erases nothing', steps: ['\x7f\x7f\r', read()], shown: '\n', got: ['\n'] },
  {
    // The terminal goes back across the wrap by itself (reverse
    // wraparound): each character takes back its own cells.
    name: 'Backspace across a line that wrapped, past a wide character, erases each character by its own cells',
    steps: [`${LONG}ああ`, '\x7f\x7f\x7f', '\r', read()],
    shown: `${LONG}ああ${BACK_WIDE}${BACK_WIDE}${BACK}\n`,
    got: [`${LONG.slice(1)}\n`],
  },
  {
    name: 'a combining mark takes no cell: Backspace takes it back without moving',
    steps: ['e\u0301\x7f\r', read()],
    shown: 'e\u0301\n',
    got: ['e\n'],
  },
  {
    name: 'Ctrl-U takes back the whole line, last character first',
    steps: ['aあ\x15', '3\r', read()],
    shown: `aあ${BACK_WIDE}${BACK}3\n`,
    got: ['3\n'],
  },
  { name: 'Ctrl-U on an empty line erases nothing', steps: ['\x15\r', read()], shown: '\n', got: ['\n'] },
  {
    name: 'Ctrl-D on an empty line is end of input, once for each Ctrl-D',
    steps: [read(), '\x04\x04', read(), read()],
    shown: '',
    got: ['', '', null],
  },
  {
    name: 'Ctrl-D after typed text hands over the line as it is, without a line break, and typing goes on',
    steps: ['ab\x04', read(), 'c\r', read(), '\x04', read()],
    shown: 'abc\n',
    got: ['ab', 'c\n', ''],
  },
  {
    name: 'escape sequences in pasted text, and other control characters, type nothing',
    steps: ['a\x1b[Ab\x1bOPc\x1b[1;5Dd\x1bxe\t\x01\x03\x1b', '\r', read()],
    shown: 'abcde\n',
    got: ['abcde\n'],
  },
  {
    name: 'input events: insertText types its text, deleteContentBackward takes back a character, insertLineBreak is Enter',
    steps: [input('insertText', 'あい'), input('deleteContentBackward'), input('insertText', 'う'), input('insertLineBreak'), read()],
    shown: `あい${BACK_WIDE}う\n`,
    got: ['あう\n'],
  },
  {
    name: 'input events: insertParagraph is Enter, insertText without data types nothing, other input types nothing',
    steps: [input('insertText', '1'), input('insertText'), input('insertFromPaste', '2'), input('insertCompositionText', '3'), input('insertParagraph'), read()],
    shown: '1\n',
    got: ['1\n'],
  },
  {
    name: 'input events: escape sequences in inserted text type nothing',
    steps: [input('insertText', '\x1b[B4'), input('insertLineBreak'), read()],
    shown: '4\n',
    got: ['4\n'],
  },
  {
    name: 'a line longer than the game reads goes over several reads, the rest kept for the next',
    steps: ['abcdef\r', read(4), read(4), read(4)],
    shown: 'abcdef\n',
    got: ['abcd', 'ef\n', null],
  },
  {
    name: 'a read shorter than a character gets the bytes it asked for, and the next the rest',
    steps: ['あい\r', read(4), read(100)],
    shown: 'あい\n',
    got: [[0xe3, 0x81, 0x82, 0xe3], [0x81, 0x84, 0x0a]],
  },
  {
    name: 'a paste: each line end, CR LF, LF or CR, is one Enter; its escape sequences type nothing',
    steps: [pasted('a\r\nb\nc\rd\x1b[A\r\n\r\n'), read(), read(), read(), read(), read(), read()],
    shown: 'a\nb\nc\nd\n\n',
    got: ['a\n', 'b\n', 'c\n', 'd\n', '\n', null],
  },
  {
    name: 'a new run forgets the line being typed and the lines not read',
    steps: ['1\r2', RESET, '3\r', read(), read()],
    shown: '1\n23\n',
    got: ['3\n', null],
  },
  {
    name: 'where the screen changed, a read that waits is given null, and the line being typed stays',
    steps: [read(), 'aあ\x7fb', SHOW_AGAIN, read()],
    shown: `aあ${BACK_WIDE}b`,
    got: ['again', null],
    waited: 1,
    line: 'ab',
  },
  {
    name: 'where the screen changed with a line that no read has taken yet, nothing is given null',
    steps: ['1\r', SHOW_AGAIN, read(), SHOW_AGAIN],
    shown: '1\n',
    got: ['1\n'],
    line: '',
  },
];

// Runs a case's steps in a new editor: what the terminal was told to show,
// what each read got (null while it waits), and how many reads wait with
// the page told so.
async function run(steps) {
  const written = [];
  let waiting = [];
  const editor = createLineEditor({ write: (text) => written.push(text), onWait: (stillWaiting) => waiting.push(stillWaiting) });
  const reads = [];
  for (const step of steps) {
    if (typeof step === 'string') {
      editor.type(step);
    } else if ('reset' in step) {
      editor.reset();
      waiting = [];
    } else if ('input' in step) {
      editor.input(...step.input);
    } else if ('paste' in step) {
      editor.paste(step.paste);
    } else if ('showAgain' in step) {
      editor.showAgain();
    } else {
      const got = { settled: false, bytes: null };
      reads.push(got);
      editor.takeInput(step.read).then((bytes) => Object.assign(got, { settled: true, bytes }));
    }
  }
  // The reads' promises settle after the steps.
  await new Promise((resolve) => setImmediate(resolve));
  return {
    shown: written.join(''),
    got: reads.map(({ settled, bytes }) => (!settled ? null : bytes === null ? 'again' : Array.from(bytes))),
    line: editor.line(),
    waited: waiting.filter((stillWaiting) => stillWaiting()).length,
  };
}

const encoder = new TextEncoder();
for (const { name, steps, shown, got, waited, line } of cases) {
  test(name, async () => {
    const outcome = await run(steps);
    assert.equal(outcome.shown, shown, 'what the terminal shows');
    const bytes = got.map((each) => (typeof each === 'string' && each !== 'again' ? Array.from(encoder.encode(each)) : each));
    assert.deepEqual(outcome.got, bytes, 'what the game reads');
    if (waited !== undefined) {
      assert.equal(outcome.waited, waited, 'the reads that wait');
    }
    if (line !== undefined) {
      assert.equal(outcome.line, line, 'the line being typed');
    }
  });
}

test('the page is told when a read finds no line, and when a read gets its input', async () => {
  const events = [];
  const editor = createLineEditor({
    write: () => {},
    onRead: () => events.push('read'),
    onWait: (stillWaiting) => events.push(['wait', stillWaiting]),
  });
  editor.type('1\r');
  const first = editor.takeInput(100);
  // A line was there: no wait.
  assert.deepEqual(events, ['read']);
  const second = editor.takeInput(100);
  const [, stillWaiting] = events[1];
  assert.equal(stillWaiting(), true, 'the second read waits');
  editor.type('2\r');
  assert.equal(stillWaiting(), false, 'and no longer once Enter handed it a line');
  assert.deepEqual(events.map((event) => (Array.isArray(event) ? event[0] : event)), ['read', 'wait', 'read']);
  assert.deepEqual([...(await first), ...(await second)], [...encoder.encode('1\n2\n')]);
});

// Reads every line there is, each read as the game makes it: what they
// got, as text, until a read waits; that read is the next call's first.
function reader(editor) {
  let pending = null;
  return async () => {
    const got = [];
    for (;;) {
      if (pending === null) {
        const read = { bytes: null };
        read.promise = editor.takeInput(1 << 20).then((bytes) => (read.bytes = bytes));
        pending = read;
      }
      // Past a turn of the browser that the editor asked for.
      await new Promise((resolve) => setImmediate(resolve));
      await new Promise((resolve) => setImmediate(resolve));
      if (pending.bytes === null) {
        return got;
      }
      got.push(new TextDecoder().decode(pending.bytes));
      pending = null;
    }
  };
}

// Lines as [line, how many times running] pairs.
function runs(lines) {
  const counted = [];
  for (const line of lines) {
    if (counted.length > 0 && counted.at(-1)[0] === line) {
      counted.at(-1)[1] += 1;
    } else {
      counted.push([line, 1]);
    }
  }
  return counted;
}

// Like a terminal's line buffer, the editor holds 64 KiB typed ahead of the
// game, the line being typed with them, and drops the rest, keeping room
// for the line's end; what it drops it does not echo.
const MOST_TYPED_AHEAD = 64 * 1024;
const typedAhead = [
  { name: 'a million line breaks', typed: '\r'.repeat(1_000_000), lines: [['\n', MOST_TYPED_AHEAD]] },
  { name: 'a megabyte on one line, then Enter', typed: 'a'.repeat(1 << 20) + '\r', lines: [['a'.repeat(MOST_TYPED_AHEAD - 1) + '\n', 1]] },
  {
    name: 'three-byte characters up to the last that leaves room for the line end',
    typed: 'あ'.repeat(30_000) + '\r',
    lines: [['あ'.repeat(Math.floor((MOST_TYPED_AHEAD - 1) / 3)) + '\n', 1]],
  },
  { name: 'lines of text', typed: 'abc\r'.repeat(20_000), lines: [['abc\n', MOST_TYPED_AHEAD / 4]] },
  { name: 'full, Ctrl-D is still the end of input', typed: '\r'.repeat(100_000) + 'x\x04', lines: [['\n', MOST_TYPED_AHEAD], ['', 1]] },
];
for (const { name, typed, lines } of typedAhead) {
  test(`typed ahead, at most 64 KiB are kept: ${name}`, async () => {
    const written = [];
    const editor = createLineEditor({ write: (text) => written.push(text), later: (next) => setImmediate(next) });
    const readAll = reader(editor);
    editor.type(typed);
    const kept = lines.map(([line, count]) => line.repeat(count)).join('');
    const echo = written.join('');
    assert.ok(echo === kept, `the echo: ${echo.length} characters, not ${kept.length}`);
    assert.deepEqual(runs(await readAll()).map(([line, count]) => [line.length, count]), lines.map(([line, count]) => [line.length, count]));
    // Read, they leave room again.
    editor.type('1\r');
    assert.deepEqual(await readAll(), ['1\n']);
  });
}

test('lines typed ahead go to the reads one after another until 25 ms have passed, and then after the browser had its turn', async () => {
  let clock = 0;
  const turns = [];
  const editor = createLineEditor({ write: () => {}, now: () => clock, later: (next) => turns.push(next) });
  editor.type('\r'.repeat(100));
  const got = [];
  // The game reads again as soon as it has a line, and each read takes it
  // 5 ms.
  const game = async () => {
    for (;;) {
      const bytes = await editor.takeInput(100);
      got.push(bytes.length);
      clock += 5;
    }
  };
  game();
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(got.length, 5, 'the reads within 25 ms');
  assert.equal(turns.length, 1, 'the next waits for a turn of the browser');
  turns.shift()();
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(got.length, 10, 'and after it, 25 ms more');
});
