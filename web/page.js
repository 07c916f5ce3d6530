// The page's side of the game: the terminal it is shown on, a line editor
// that gives the game its input as a terminal in canonical mode would, and the
// end of a run with the offer to play again.
//
// The game (src/console/console_web.cpp) calls two functions of its Module:
// showText(bytes) with each text's UTF-8 bytes, and takeInput(size), whose
// promise brings at most size bytes of input, none at end of input.
//
// <body data-columns> is the widest line of the game's texts, in columns.
// <body data-state> tells anyone watching the page (the browser tests) where
// the run is: "playing", "waiting" once the game waits for the player with
// everything it wrote on the screen (data-waits counts these), and "over".
'use strict';

(() => {
  // A key that sends an escape sequence (arrows, function keys, Alt with a
  // key) types nothing on a terminal line either.
  const ESCAPE_SEQUENCE = /\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/gs;

  const body = document.body;
  // The widest line of the game's texts (the menu's option line), as the
  // build measured it.
  const LEAST_COLUMNS = Number(body.dataset.columns);
  const screen = document.getElementById('terminal');
  const runOver = document.getElementById('run-over');
  const playAgain = document.getElementById('play-again');

  const terminal = new Terminal({
    // The texts break lines with LF alone, as a terminal's output
    // processing turns it into CR LF.
    convertEol: true,
    cursorBlink: false,
    fontFamily: '"VL Gothic", "Noto Sans Mono CJK JP", "MS Gothic", "Osaka-Mono", monospace',
    fontSize: 16,
    // Keeps the screen's text where screen readers find it.
    screenReaderMode: true,
    scrollback: 5000,
    theme: { background: '#1d1f21', foreground: '#e0e0e0', cursor: '#e0e0e0' },
  });
  const fit = new FitAddon.FitAddon();
  terminal.loadAddon(fit);
  terminal.open(screen);

  // As many rows and columns as the window holds, and never fewer columns
  // than the option line needs.
  function fitScreen() {
    const proposed = fit.proposeDimensions();
    if (proposed === undefined || Number.isNaN(proposed.cols)) {
      return;
    }
    const columns = Math.max(LEAST_COLUMNS, proposed.cols);
    if (columns !== terminal.cols || proposed.rows !== terminal.rows) {
      terminal.resize(columns, proposed.rows);
    }
  }
  fitScreen();
  new ResizeObserver(fitScreen).observe(screen);

  // The line editor. What the player types stays on the line, where
  // Backspace can take it back, until Enter hands the line over.
  const encoder = new TextEncoder();
  let typed = [];
  // Lines handed over and not yet read, as UTF-8 bytes; null is end of input.
  let lines = [];
  // The game's read that is waiting for a line: { size, deliver }.
  let reader = null;
  let waits = 0;

  function setState(state) {
    body.dataset.state = state;
  }

  // Gives the waiting read what it asked for, at most one line, as a
  // terminal's read does; the rest of a long line stays for the next read.
  function handOver() {
    if (reader === null || lines.length === 0) {
      return;
    }
    const { size, deliver } = reader;
    reader = null;
    setState('playing');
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

  function takeInput(size) {
    return new Promise((deliver) => {
      const read = { size, deliver };
      reader = read;
      handOver();
      if (reader === read) {
        // The game waits; say so once its texts are parsed and painted.
        terminal.write('', () =>
          requestAnimationFrame(() =>
            requestAnimationFrame(() => {
              if (reader === read) {
                waits += 1;
                body.dataset.waits = String(waits);
                setState('waiting');
              }
            }),
          ),
        );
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

  // Takes back the last `count` characters typed, on the line and on the screen.
  function erase(count) {
    for (; count > 0 && typed.length > 0; --count) {
      const cells = cellsOf(typed.pop());
      terminal.write('\b'.repeat(cells) + ' '.repeat(cells) + '\b'.repeat(cells));
    }
  }

  function handOverLine(text) {
    lines.push(encoder.encode(text));
    typed = [];
    handOver();
  }

  terminal.onData((data) => {
    for (const character of data.replace(ESCAPE_SEQUENCE, '')) {
      switch (character) {
        case '\r':
        case '\n':
          terminal.write('\n');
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
            terminal.write(character);
          }
      }
    }
  });

  // A click anywhere on the page gives the keyboard back to the game, unless
  // it selected text to copy.
  document.addEventListener('mouseup', (event) => {
    if (body.dataset.state !== 'over' && !event.target.closest('button') && document.getSelection().isCollapsed) {
      terminal.focus();
    }
  });

  async function play() {
    typed = [];
    lines = [];
    reader = null;
    runOver.hidden = true;
    terminal.reset();
    terminal.options.disableStdin = false;
    terminal.focus();
    setState('playing');
    const game = await createVarneshika({ showText: (bytes) => terminal.write(bytes), takeInput });
    await game.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
    // Over once everything the game wrote is on the screen; the cursor goes,
    // as nothing waits for typing any more.
    terminal.write('\x1b[?25l', () => {
      terminal.options.disableStdin = true;
      setState('over');
      runOver.hidden = false;
      playAgain.focus();
    });
  }

  function start() {
    play().catch((error) => {
      runOver.hidden = false;
      runOver.textContent = `ゲームを続けられなくなりました: ${error}`;
      throw error;
    });
  }

  playAgain.addEventListener('click', start);
  start();
})();
