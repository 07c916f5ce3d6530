// The page's line editor, as a terminal's in canonical mode: what is typed
// is echoed and stays on the line, where Backspace can take it back, until
// Enter hands it to the game's takeInput. It knows no page: write(text) puts
// text on the terminal, onRead() is told when a read gets input, and
// onWait(stillWaiting) when one waits. Node loads it for its tests.
'use strict';

function createLineEditor({ write, onRead = () => {}, onWait = () => {} }) {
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

  const encoder = new TextEncoder();
  // The characters on the line being typed.
  let typed = [];
  // Lines handed over and not yet read, as UTF-8 bytes; null is end of input.
  let lines = [];
  // The game's read that is waiting for a line: { size, deliver }.
  let reader = null;

  // Gives the waiting read what it asked for, at most one line, as a
  // terminal's read does; the rest of a long line stays for the next read.
  function handOver() {
    if (reader === null || lines.length === 0) {
      return;
    }
    const { size, deliver } = reader;
    reader = null;
    onRead();
    const line = lines[0];
    if (line === null) {
      lines.shift();
      deliver(new Uint8Array(0));
    } else if (line.length <= size) {
      lines.shift();
      deliver(line);
    } else {
      lines[0] = line.subarray(size);
      deliver(line.subarray(0, size));
    }
  }

  // A promise of at most `size` bytes, none at end of input.
  function takeInput(size) {
    return new Promise((deliver) => {
      const read = { size, deliver };
      reader = read;
      handOver();
      if (reader === read) {
        onWait(() => reader === read);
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

  // Takes back the last `count` characters typed, on the line and on the
  // screen. The terminal runs in reverse-wraparound mode, so a backspace at
  // the start of a row that the line wrapped onto goes back to the end of
  // the row above, past the cell a wide character left empty there.
  function erase(count) {
    for (; count > 0 && typed.length > 0; --count) {
      const cells = cellsOf(typed.pop());
      write('\b'.repeat(cells) + ' '.repeat(cells) + '\b'.repeat(cells));
    }
  }

  function handOverLine(text) {
    lines.push(encoder.encode(text));
    typed = [];
    handOver();
  }

  // What the keys type, as the terminal sends it.
  function type(data) {
    for (const character of data.replace(ESCAPE_SEQUENCE, '')) {
      switch (character) {
        case '\r':
        case '\n':
          write('\n');
          handOverLine(typed.join('') + '\n');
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
            handOverLine(typed.join(''));
          }
          break;
        default:
          // Other control characters type nothing.
          if (!/\p{Cc}/u.test(character)) {
            typed.push(character);
            write(character);
          }
      }
    }
  }

  // An input event with no key; returns what it typed.
  function input(inputType, data) {
    const typing = Object.hasOwn(INPUT_TYPED, inputType) ? INPUT_TYPED[inputType](data) : '';
    type(typing);
    return typing;
  }

  // A new run.
  function reset() {
    typed = [];
    lines = [];
    reader = null;
  }

  return { takeInput, type, input, reset };
}

if (typeof module === 'object') {
  module.exports = { createLineEditor };
}
