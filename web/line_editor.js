// The page's line editor, as a terminal's in canonical mode: what is typed
// is echoed and stays on the line, where Backspace can take it back, until
// Enter hands it to the game's takeInput. Like a terminal's line buffer it
// holds at most MOST_TYPED_AHEAD bytes that the game has not read yet, the
// line being typed with them, and drops what comes beyond, keeping room for
// the line's end. It knows no page:
// write(text) puts text on the terminal, onRead() is told when a read gets
// input, onLine() when the player ends a line (once for all that a paste
// ends), and onWait(stillWaiting) when a read waits. A read that waits can
// be given null instead (showAgain), and the line being typed is there to
// be shown again (line). Node loads it for its tests.
'use strict';

function createLineEditor({ write, onRead = () => {}, onLine = () => {}, onWait = () => {}, now = () => performance.now(), later = (next) => setTimeout(next) }) {
  // A key that sends an escape sequence (arrows, function keys, Alt with a
  // key) types nothing on a terminal line either.
  const ESCAPE_SEQUENCE = /\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/gs;
  // What an input event without a key types: what the keys that do the
  // same send.
  const INPUT_TYPED = {
    insertText: (data) => data ?? '',
    insertLineBreak: () => '\r',
    insertParagraph: () => '\r',
    deleteContentBackward: () => '\x7f',
  };
  // The most bytes typed ahead of the game's reads, as UTF-8.
  const MOST_TYPED_AHEAD = 64 * 1024;
  // Lines typed ahead go to the game's reads one after another, each read
  // resuming the game at once; after this many milliseconds of that, the
  // next waits for the browser to take its turn (input, painting), so that
  // the browser gets one at least every 50 ms, its own work included.
  const MOST_MS_AT_ONCE = 25;
  // The most characters of echo written to the terminal at once.
  const ECHO_PIECE = 256;

  const encoder = new TextEncoder();
  // The characters on the line being typed, and their bytes.
  let typed = [];
  let typedBytes = 0;
  // Lines handed over and not yet read (null is end of input), from
  // lines[first] on, each as its text until a read begins to take it and as
  // its UTF-8 bytes after; and their bytes.
  let lines = [];
  let first = 0;
  let linesBytes = 0;
  // The game's read that is waiting for a line: { size, deliver }.
  let reader = null;
  // When the game last started to run without the browser taking a turn.
  let runningSince = now();

  // The bytes of a character in UTF-8.
  function bytesOf(character) {
    const c = character.codePointAt(0);
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }

  function nextLine() {
    const line = lines[first];
    lines[first] = undefined;
    first += 1;
    // The lines read go, once they are as many as those left.
    if (first > 1024 && first * 2 > lines.length) {
      lines = lines.slice(first);
      first = 0;
    }
    return line;
  }

  // Gives the waiting read what it asked for, at most one line, as a
  // terminal's read does; the rest of a long line stays for the next read.
  function handOver() {
    if (reader === null || first === lines.length) {
      return;
    }
    const { size, deliver } = reader;
    reader = null;
    onRead();
    if (typeof lines[first] === 'string') {
      lines[first] = encoder.encode(lines[first]);
    }
    const line = lines[first];
    if (line === null) {
      nextLine();
      deliver(new Uint8Array(0));
    } else if (line.length <= size) {
      nextLine();
      linesBytes -= line.length;
      deliver(line);
    } else {
      lines[first] = line.subarray(size);
      linesBytes -= size;
      deliver(line.subarray(0, size));
    }
  }

  // A promise of at most `size` bytes, none at end of input.
  function takeInput(size) {
    return new Promise((deliver) => {
      const read = { size, deliver };
      reader = read;
      if (first === lines.length) {
        onWait(() => reader === read);
      } else if (now() - runningSince < MOST_MS_AT_ONCE) {
        handOver();
      } else {
        later(() => {
          runningSince = now();
          if (reader === read) {
            handOver();
          }
        });
      }
    });
  }

  // The cells a character takes on the screen, as the terminal counts them
  // (its Unicode 6 widths): two for the wide East Asian characters, none for
  // a combining mark or a format character, one for the rest.
  function cellsOf(character) {
    const c = character.codePointAt(0);
    if (/[\p{Mn}\p{Me}\p{Cf}]/u.test(character) || (c >= 0x1160 && c <= 0x11ff)) {
      return 0;
    }
    const wide =
      (c >= 0x1100 && c <= 0x115f) ||
      c === 0x2329 ||
      c === 0x232a ||
      (c >= 0x2e80 && c <= 0xa4cf && c !== 0x303f) ||
      (c >= 0xac00 && c <= 0xd7a3) ||
      (c >= 0xf900 && c <= 0xfaff) ||
      (c >= 0xfe10 && c <= 0xfe19) ||
      (c >= 0xfe30 && c <= 0xfe6f) ||
      (c >= 0xff00 && c <= 0xff60) ||
      (c >= 0xffe0 && c <= 0xffe6) ||
      (c >= 0x20000 && c <= 0x2fffd) ||
      (c >= 0x30000 && c <= 0x3fffd);
    return wide ? 2 : 1;
  }

  // What the keys type, as the terminal sends it; or, `pasted`, a text from
  // the clipboard, whose line ends (CR LF, LF or CR) are each one Enter.
  // What it echoes goes to the terminal at once, before the game reads any
  // of it.
  function type(data, pasted = false) {
    runningSince = now();
    const room = () => MOST_TYPED_AHEAD - linesBytes - typedBytes;
    let echo = '';
    // Takes back the last `count` characters typed, on the line and on the
    // screen. The terminal runs in reverse-wraparound mode, so a backspace
    // at the start of a row that the line wrapped onto goes back to the end
    // of the row above, past the cell a wide character left empty there.
    const erase = (count) => {
      for (; count > 0 && typed.length > 0; --count) {
        const character = typed.pop();
        typedBytes -= bytesOf(character);
        const cells = cellsOf(character);
        echo += '\b'.repeat(cells) + ' '.repeat(cells) + '\b'.repeat(cells);
      }
    };
    let ended = false;
    // The line as typed, and `end` after it.
    const handOverLine = (end) => {
      lines.push(typed.length === 0 ? end : typed.join('') + end);
      linesBytes += typedBytes + end.length;
      typed.length = 0;
      typedBytes = 0;
      ended = true;
      handOver();
    };
    const typing = data.replace(ESCAPE_SEQUENCE, '');
    for (let at = 0; at < typing.length; ) {
      // Full, with no line being typed, nothing can be typed but the end
      // of input: what comes before the next Ctrl-D is dropped at once.
      if (typed.length === 0 && room() < 1) {
        at = typing.indexOf('\x04', at);
        if (at === -1) {
          break;
        }
      }
      const character = String.fromCodePoint(typing.codePointAt(at));
      at += character.length;
      switch (character) {
        case '\n':
          if (pasted && at > 1 && typing[at - 2] === '\r') {
            break;
          }
        // falls through
        case '\r':
          if (room() >= 1) {
            echo += '\n';
            handOverLine('\n');
          }
          break;
        case '\x7f':
        case '\b':
          erase(1);
          break;
        case '\x15': // Ctrl-U: the whole line
          erase(typed.length);
          break;
        case '\x04': // Ctrl-D: end of input on an empty line, else the line as it is
          if (typed.length === 0) {
            lines.push(null);
            handOver();
          } else {
            handOverLine('');
          }
          break;
        default:
          // Other control characters type nothing.
          if (!/\p{Cc}/u.test(character) && room() > bytesOf(character)) {
            typed.push(character);
            typedBytes += bytesOf(character);
            echo += character;
          }
      }
    }
    // In pieces, which the terminal shows a few at a time, answering the
    // browser in between.
    for (let at = 0; at < echo.length; at += ECHO_PIECE) {
      write(echo.slice(at, at + ECHO_PIECE));
    }
    if (ended) {
      onLine();
    }
  }

  // An input event with no key; returns what it typed.
  function input(inputType, data) {
    const typing = Object.hasOwn(INPUT_TYPED, inputType) ? INPUT_TYPED[inputType](data) : '';
    type(typing);
    return typing;
  }

  // Gives the read that waits null, the Module API's "the screen changed"
  // (src/console/platform_web.cpp); returns whether one waited.
  function showAgain() {
    if (reader === null || first !== lines.length) {
      return false;
    }
    const { deliver } = reader;
    reader = null;
    deliver(null);
    return true;
  }

  // The line being typed, as its echo shows it.
  function line() {
    return typed.join('');
  }

  // A new run.
  function reset() {
    typed = [];
    typedBytes = 0;
    lines = [];
    first = 0;
    linesBytes = 0;
    reader = null;
  }

  // A paste: its text, in one pass however long.
  function paste(text) {
    type(text, true);
  }

  return { takeInput, type, input, paste, reset, showAgain, line };
}

if (typeof module === 'object') {
  module.exports = { createLineEditor };
}
