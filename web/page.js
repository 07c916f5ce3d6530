// The page's side of the game: the terminal it is shown on, what reaches
// the line editor (line_editor.js), the keys a touch screen needs, and the
// end of a run with the offer to play again.
//
// The game (src/console/platform_web.cpp) calls three functions of its
// Module: showText(bytes) with each text's UTF-8 bytes, the line editor's
// takeInput(size), and columns(), the terminal's width, which the game lays
// its texts out for.
//
// <body data-columns> is the terminal's width, VARNESHIKA_COLUMNS (set by
// hand in cmake/Texts.cmake), that no line of the game's texts exceeds.
// <body data-state> tells anyone watching the page (the browser tests) where
// the run is: "playing", "waiting" once the game waits for the player with
// everything it wrote on the screen (data-waits counts these), and "over".
'use strict';

(() => {
  // The largest text the terminal is given, in CSS pixels, however wide the
  // window: beyond it a line is too long to read comfortably.
  const MOST_FONT_SIZE = 24;
  // The terminal's scrollbar, beside the rows rather than over them.
  const SCROLLBAR_WIDTH = 14;
  // What the screen's keys type: the bytes their keyboard keys send.
  const KEY_DATA = { Enter: '\r', Backspace: '\x7f' };

  const body = document.body;
  const COLUMNS = Number(body.dataset.columns);
  const screenBox = document.getElementById('screen-box');
  const screen = document.getElementById('terminal');
  const keys = document.getElementById('keys');
  const runOver = document.getElementById('run-over');
  // What the end of a run puts into the live region that announces it.
  const runOverText = Array.from(document.getElementById('run-over-text').content.childNodes);
  const playAgain = runOverText.find((node) => node.id === 'play-again');

  // The terminal's own words, for screen readers, in the page's language.
  Terminal.strings.promptLabel = 'ゲームへの入力';
  Terminal.strings.tooMuchOutput = '一度に読み上げるには文字が多すぎます。行を一つずつ移動して読んでください。';

  const terminal = new Terminal({
    cols: COLUMNS,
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
  terminal.open(screen);
  const grid = screen.querySelector('.xterm-screen');

  // The size of the terminal's text that makes its columns fill the room
  // there is, up to MOST_FONT_SIZE, and as many rows as the room's height
  // holds. Only the rows change: the columns, and so every line on the
  // screen and the line being typed, stay as they are.
  //
  // The terminal measures its cells in the font as drawn, rounded to device
  // pixels, and some engines only after a frame, or draw a small font's
  // characters a whole pixel wide: each call takes one step from what the
  // rows measure now, and the next comes a frame after a step. A size found
  // too large for the room's width is not tried again.
  let fittedWidth = 0;
  let tooLarge = Infinity;
  function fitScreen() {
    const room = screenBox.getBoundingClientRect();
    const width = room.width - SCROLLBAR_WIDTH;
    if (width <= 0 || room.height <= 0) {
      return;
    }
    if (width !== fittedWidth) {
      fittedWidth = width;
      tooLarge = Infinity;
    }
    const drawn = grid.getBoundingClientRect();
    const size = terminal.options.fontSize;
    const wanted = Math.min(MOST_FONT_SIZE, Math.floor(((size * width) / drawn.width) * 8) / 8);
    if (drawn.width > width) {
      tooLarge = Math.min(tooLarge, size);
      terminal.options.fontSize = Math.min(wanted, size - 0.125);
      fitNextFrame();
    } else if (wanted > size && wanted < tooLarge) {
      terminal.options.fontSize = wanted;
      fitNextFrame();
    }
    const rows = Math.max(1, Math.floor(room.height / (drawn.height / terminal.rows)));
    if (rows !== terminal.rows) {
      terminal.resize(COLUMNS, rows);
    }
    screen.style.width = `${grid.getBoundingClientRect().width + SCROLLBAR_WIDTH}px`;
  }
  // A step a frame, also for a change of size: a step inside the
  // observer's own call would change what it observes before it is done.
  let fitting = false;
  function fitNextFrame() {
    if (!fitting) {
      fitting = true;
      requestAnimationFrame(() => {
        fitting = false;
        fitScreen();
      });
    }
  }
  fitScreen();
  const refit = new ResizeObserver(fitNextFrame);
  refit.observe(screenBox);
  refit.observe(grid);

  let waits = 0;
  function setState(state) {
    body.dataset.state = state;
  }

  const editor = createLineEditor({
    write: (text) => terminal.write(text),
    onRead: () => setState('playing'),
    // The game waits; say so once its texts are parsed and painted.
    onWait: (stillWaiting) =>
      terminal.write('', () =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            if (stillWaiting()) {
              waits += 1;
              body.dataset.waits = String(waits);
              setState('waiting');
            }
          }),
        ),
      ),
  });
  terminal.onData(editor.type);

  // Ctrl-C with text selected copies it, as the browser's copy does (the
  // terminal fills the clipboard from its selection); without a selection it
  // types nothing, as any other control character.
  terminal.attachCustomKeyEventHandler(
    (event) => !(event.ctrlKey && !event.altKey && event.key.toLowerCase() === 'c' && terminal.hasSelection()),
  );

  // Text that comes without key events: from a soft keyboard or an input
  // method that only inserts it. The terminal takes what keys type (also
  // a phone's key 229, from the text it leaves) and what an input method
  // composes; with screen reader support on, it leaves the rest to the page.
  const textarea = terminal.textarea;
  const MODIFIERS = new Set(['Alt', 'AltGraph', 'CapsLock', 'Control', 'Meta', 'Shift']);
  let keyDown = false;
  let composing = false;
  screen.addEventListener(
    'keydown',
    (event) => {
      keyDown = keyDown || !MODIFIERS.has(event.key);
    },
    true,
  );
  screen.addEventListener('keyup', () => (keyDown = false), true);
  textarea.addEventListener('blur', () => (keyDown = false));
  textarea.addEventListener('compositionstart', () => (composing = true));
  textarea.addEventListener('compositionend', () => (composing = false));
  textarea.addEventListener('input', (event) => {
    if (keyDown || composing || event.isComposing || terminal.options.disableStdin) {
      return;
    }
    if (editor.input(event.inputType, event.data) === '\r') {
      // The terminal empties its input on Enter too.
      textarea.value = '';
    }
  });

  // The screen's keys type into the line as their keyboard keys would. A
  // tap keeps the focus where it is, so that a phone's keyboard neither
  // opens nor closes for it.
  keys.addEventListener('mousedown', (event) => event.preventDefault());
  keys.addEventListener('click', (event) => {
    const key = event.target.closest('button');
    if (key !== null) {
      terminal.input(KEY_DATA[key.dataset.key] ?? key.textContent, true);
    }
  });
  keys.hidden = false;
  document.getElementById('turn-hint').hidden = false;

  // A finger on the terminal: a drag scrolls its history; a tap gives it the
  // keyboard, raising a phone's keyboard even when it has the focus already
  // (a phone raises it for a focus that a tap makes).
  let touch = null;
  screen.addEventListener(
    'touchstart',
    (event) => {
      touch = event.touches.length === 1 ? { y: event.touches[0].clientY, rest: 0, moved: false } : null;
    },
    { passive: true },
  );
  screen.addEventListener(
    'touchmove',
    (event) => {
      if (touch === null || event.touches.length !== 1) {
        return;
      }
      const y = event.touches[0].clientY;
      const rowHeight = grid.getBoundingClientRect().height / terminal.rows;
      touch.rest += y - touch.y;
      touch.y = y;
      const rows = Math.trunc(touch.rest / rowHeight);
      if (rows !== 0) {
        touch.moved = true;
        touch.rest -= rows * rowHeight;
        terminal.scrollLines(-rows);
      }
    },
    { passive: true },
  );
  screen.addEventListener('touchend', (event) => {
    const tapped = touch !== null && !touch.moved;
    touch = null;
    if (tapped && body.dataset.state !== 'over') {
      // No mouse events after it: they would move the focus again.
      event.preventDefault();
      textarea.blur();
      terminal.focus();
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
    editor.reset();
    runOver.replaceChildren();
    terminal.reset();
    // Reverse wraparound: Backspace can erase back across a wrapped line.
    terminal.write('\x1b[?45h');
    terminal.options.disableStdin = false;
    terminal.focus();
    setState('playing');
    const game = await createVarneshika({
      showText: (bytes) => terminal.write(bytes),
      takeInput: editor.takeInput,
      columns: () => terminal.cols,
    });
    await game.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
    // Over once everything the game wrote is on the screen; the cursor goes,
    // as nothing waits for typing any more.
    terminal.write('\x1b[?25l', () => {
      terminal.options.disableStdin = true;
      setState('over');
      runOver.replaceChildren(...runOverText);
      playAgain.focus();
    });
  }

  function start() {
    play().catch((error) => {
      runOver.textContent = `ゲームを続けられなくなりました: ${error}`;
      throw error;
    });
  }

  playAgain.addEventListener('click', start);
  start();
})();
