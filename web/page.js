// The page's side of the game: the terminal it is shown on, sized for the
// room there is (start.js has the rule, screenGeometry), what reaches the
// line editor (line_editor.js), what was typed before it (start.js kept it),
// the keys a touch screen needs, what screen readers are told, the notices
// read below the game, and the end of a run with the offer to play again.
//
// The game (src/console/platform_web.cpp) calls four functions of its
// Module: showText(bytes) with each text's UTF-8 bytes, the line editor's
// takeInput(size), and columns() and rows(), the terminal's width and
// height, which the game lays each text out for.
//
// <body data-columns> is the most columns the terminal takes,
// VARNESHIKA_COLUMNS (set by hand in cmake/Texts.cmake), that no line of the
// game's texts exceeds. <body data-state> tells anyone watching the page
// (the browser tests) where the run is: "playing", "waiting" once the game
// waits for the player with everything it wrote on the screen (data-waits
// counts these), and "over".
'use strict';

(() => {
  // The most lines read out between two lines typed; beyond, the notice.
  const MOST_LINES_READ = 20;
  // A line of one character repeated this many times or more is a rule
  // drawn across the screen, not text, and is not read out. (The texts'
  // pauses, a few dots alone on a line, are shorter.)
  const RULE_LEAST = 20;
  const RULE = new RegExp(`^\\s*(\\S)\\1{${RULE_LEAST - 1},}\\s*$`, 'u');
  const TOO_MUCH_TO_READ = '一度に読み上げるには文字が多すぎます。行を一つずつ移動して読んでください。';
  // After a run's end, how long before "play again" takes a key, a click
  // or a tap, with no key held: a held, repeated or doubled Enter that
  // ended the run does not start the next.
  const PLAY_AGAIN_PAUSE = 500;

  // What was typed before the terminal had the keyboard; from here on the
  // terminal takes it all.
  const typedAhead = takeTypedAhead();

  const body = document.body;
  const main = document.querySelector('main');
  const hint = document.getElementById('turn-hint');
  const notices = document.getElementById('notices');
  const screenBox = document.getElementById('screen-box');
  const screen = document.getElementById('terminal');
  const title = document.getElementById('title-screen');
  const keys = document.getElementById('keys');
  const spoken = document.getElementById('screen-reader-text');
  const runOver = document.getElementById('run-over');
  // What the end of a run puts into the live region that announces it.
  const runOverText = Array.from(document.getElementById('run-over-text').content.childNodes);
  const playAgain = runOverText.find((node) => node.id === 'play-again');

  // The terminal's own words, for screen readers, in the page's language.
  Terminal.strings.promptLabel = 'ゲームへの入力';

  let geometry = screenGeometry(screenBox);
  const terminal = new Terminal({
    cols: geometry.columns,
    rows: geometry.rows,
    // The texts break lines with LF alone, as a terminal's output
    // processing turns it into CR LF.
    convertEol: true,
    cursorBlink: false,
    fontFamily: geometry.font,
    fontSize: geometry.fontSize,
    // Keeps the screen's text where screen readers find it.
    screenReaderMode: true,
    scrollback: 5000,
    theme: { background: '#1d1f21', foreground: '#e0e0e0', cursor: '#e0e0e0' },
  });

  // The terminal writes rules of its own (its colours, its font and size,
  // its cells) into style elements that it makes as it opens, and writes
  // them again when the font size changes. The page's policy admits only
  // the page's own styles, by their hashes, so those elements stay empty
  // and their rules go into stylesheets of the page's own instead, which a
  // script of the page's may change.
  function keepRulesInSheet(element) {
    const sheet = new CSSStyleSheet();
    document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
    let rules = '';
    const text = {
      get: () => rules,
      set: (value) => {
        rules = String(value);
        sheet.replaceSync(rules);
      },
    };
    Object.defineProperty(element, 'textContent', text);
    Object.defineProperty(element, 'innerText', text);
  }
  const createElement = Document.prototype.createElement;
  Document.prototype.createElement = function (name, options) {
    const element = createElement.call(this, name, options);
    if (String(name).toLowerCase() === 'style') {
      keepRulesInSheet(element);
    }
    return element;
  };
  try {
    terminal.open(screen);
  } finally {
    Document.prototype.createElement = createElement;
  }
  // What the game says is read out from the page's own live region, as
  // soon as it is on the screen; the terminal's, which reads it a second
  // late, is silent.
  screen.querySelector('.live-region')?.setAttribute('aria-hidden', 'true');

  // The terminal's size for the room there is, now: its font, columns and
  // rows. The game lays its next text out for the new width; what is on
  // the screen the terminal wraps anew where it no longer fits.
  function fitScreen() {
    geometry = screenGeometry(screenBox);
    if (terminal.options.fontSize !== geometry.fontSize) {
      terminal.options.fontSize = geometry.fontSize;
    }
    if (terminal.cols !== geometry.columns || terminal.rows !== geometry.rows) {
      terminal.resize(geometry.columns, geometry.rows);
    }
    screen.style.width = `${geometry.width}px`;
    screen.classList.toggle('snug', geometry.snug);
    if (!title.hidden) {
      placeTitleScreen(geometry);
    }
  }
  // Once a frame at most: a change inside the observer's own call would
  // change what it observes before it is done.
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
  new ResizeObserver(fitNextFrame).observe(screenBox);

  let waits = 0;
  function setState(state) {
    if (body.dataset.state !== state) {
      body.dataset.state = state;
    }
  }

  // The texts since the player last typed a line, for screen readers: each
  // one as it is shown, MOST_LINES_READ lines at most.
  let linesRead = 0;
  const decoder = new TextDecoder();
  function readOut(bytes) {
    if (linesRead > MOST_LINES_READ) {
      return;
    }
    const lines = decoder
      .decode(bytes, { stream: true })
      .split('\n')
      .filter((line) => !RULE.test(line));
    const kept = lines.slice(0, MOST_LINES_READ + 1 - linesRead);
    linesRead += lines.length - 1;
    const text = document.createElement('p');
    text.textContent = kept.join('\n') + (linesRead > MOST_LINES_READ ? TOO_MUCH_TO_READ : '');
    if (text.textContent !== '') {
      spoken.append(text);
    }
  }
  function readAfresh() {
    linesRead = 0;
    spoken.replaceChildren();
  }

  // Until the game first reads in a run, the echo of what is typed waits:
  // it goes on the screen after the title, where it would have gone had the
  // game been reading.
  let heldEcho = [];
  function takeInput(size) {
    if (heldEcho !== null) {
      heldEcho.forEach((text) => terminal.write(text));
      heldEcho = null;
    }
    return editor.takeInput(size);
  }

  // The hint to turn the phone goes once it is turned, or once the game has
  // begun, for good.
  const upright = matchMedia('(orientation: portrait)');
  function noHint() {
    hint.hidden = true;
    upright.removeEventListener('change', noHint);
  }
  upright.addEventListener('change', noHint);

  const editor = createLineEditor({
    write: (text) => (heldEcho === null ? terminal.write(text) : heldEcho.push(text)),
    onRead: () => setState('playing'),
    onLine: () => {
      noHint();
      readAfresh();
    },
    // The game waits; say so once its texts are parsed and painted. The
    // first time, the terminal takes the place of the page's title screen,
    // showing the same.
    onWait: (stillWaiting) =>
      terminal.write('', () =>
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            if (stillWaiting()) {
              title.hidden = true;
              waits += 1;
              body.dataset.waits = String(waits);
              setState('waiting');
            }
          }),
        ),
      ),
  });
  terminal.onData(editor.type);
  // A paste goes to the line editor whole, read in one pass however long
  // (the terminal's own reading would rewrite each line end first).
  screen.addEventListener(
    'paste',
    (event) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      if (!terminal.options.disableStdin) {
        terminal.scrollToBottom();
        editor.paste(event.clipboardData?.getData('text/plain') ?? '');
      }
    },
    true,
  );

  // Ctrl-C with text selected copies it, as the browser's copy does (the
  // terminal fills the clipboard from its selection); without a selection it
  // types nothing, as any other control character. Tab is the browser's,
  // which moves the focus on to the screen's keys and the links: the game
  // reads no Tab.
  terminal.attachCustomKeyEventHandler(
    (event) => event.key !== 'Tab' && !(event.ctrlKey && !event.altKey && event.key.toLowerCase() === 'c' && terminal.hasSelection()),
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
      terminal.input(screenKeyData(key), true);
    }
  });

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
      touch.rest += y - touch.y;
      touch.y = y;
      const rows = Math.trunc(touch.rest / geometry.rowHeight);
      if (rows !== 0) {
        touch.moved = true;
        touch.rest -= rows * geometry.rowHeight;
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

  // A click anywhere around the game gives the keyboard back to it, unless
  // it was on a control of its own or selected text to copy. (Below the
  // game, where the notices are read, a click leaves the focus alone.)
  document.addEventListener('mouseup', (event) => {
    if (body.dataset.state !== 'over' && main.contains(event.target) && !event.target.closest('button, summary, a') && document.getSelection().isCollapsed) {
      terminal.focus();
    }
  });

  // The keyboard is never in a terminal out of sight: given the focus, the
  // game, the window's height at the top of the page, comes whole into view.
  screen.addEventListener('focusin', () => scrollTo({ top: 0 }));

  // The notices open below the game, which keeps its room, and the page
  // scrolls to them. The focus goes with them to their summary, and goes
  // back where it was once they close.
  const summary = notices.querySelector('summary');
  let focusBefore = null;
  let focusOutside = null;
  document.addEventListener('focusout', (event) => {
    if (!notices.contains(event.target)) {
      focusOutside = event.target;
    }
  });
  notices.addEventListener('toggle', () => {
    if (notices.open) {
      focusBefore = notices.contains(document.activeElement) ? focusOutside : document.activeElement;
      summary.focus({ preventScroll: true });
      notices.scrollIntoView({ block: 'start' });
    } else if (focusBefore?.isConnected && notices.contains(document.activeElement)) {
      focusBefore.focus({ preventScroll: true });
      focusBefore = null;
    }
  });

  // After a run's end, "play again" is not ready (aria-disabled) until
  // PLAY_AGAIN_PAUSE has passed with no key held: a key then, pressed
  // afresh, or a click or a tap, plays again; a key held, repeated or
  // pressed again too soon does nothing, and keeps it from being ready.
  const held = new Set();
  let readyTimer = null;
  let pressedAfresh = false;
  const ready = () => playAgain.getAttribute('aria-disabled') !== 'true';
  function notReadyYet() {
    playAgain.setAttribute('aria-disabled', 'true');
    clearTimeout(readyTimer);
    if (held.size === 0) {
      readyTimer = setTimeout(() => playAgain.removeAttribute('aria-disabled'), PLAY_AGAIN_PAUSE);
    }
  }
  const activates = (event) => event.target === playAgain && (event.key === 'Enter' || event.key === ' ');
  document.addEventListener(
    'keydown',
    (event) => {
      held.delete(event.code);
      pressedAfresh = !event.repeat && held.size === 0 && ready();
      held.add(event.code);
      if (body.dataset.state === 'over' && !pressedAfresh) {
        if (activates(event)) {
          event.preventDefault();
        }
        notReadyYet();
      }
    },
    true,
  );
  document.addEventListener(
    'keyup',
    (event) => {
      held.delete(event.code);
      if (body.dataset.state === 'over') {
        // Space plays again as it is let go.
        if (activates(event) && !pressedAfresh) {
          event.preventDefault();
        }
        notReadyYet();
      }
    },
    true,
  );
  addEventListener('blur', () => held.clear());

  async function play() {
    heldEcho = [];
    editor.reset();
    for (const { data, pasted } of typedAhead.splice(0)) {
      editor.type(data, pasted);
    }
    readAfresh();
    runOver.replaceChildren();
    keys.hidden = false;
    terminal.reset();
    // Reverse wraparound: Backspace can erase back across a wrapped line.
    terminal.write('\x1b[?45h');
    terminal.options.disableStdin = false;
    terminal.focus();
    setState('playing');
    const game = await createVarneshika({
      showText: (bytes) => terminal.write(bytes, () => readOut(bytes)),
      takeInput,
      columns: () => terminal.cols,
      rows: () => terminal.rows,
    });
    await game.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true });
    // Over once everything the game wrote is on the screen; the cursor goes,
    // as nothing waits for typing any more.
    terminal.write('\x1b[?25l', () => {
      terminal.options.disableStdin = true;
      setState('over');
      // The keys that could type no more go; "play again" stays.
      keys.hidden = true;
      pressedAfresh = false;
      notReadyYet();
      runOver.replaceChildren(...runOverText);
      playAgain.focus();
    });
  }

  function start() {
    play().catch((error) => {
      runOver.textContent = 'ゲームを続けられなくなりました。ページを開き直してください。';
      throw error;
    });
  }

  playAgain.addEventListener('click', () => {
    if (body.dataset.state === 'over' && (ready() || pressedAfresh)) {
      clearTimeout(readyTimer);
      start();
    }
  });
  start();
})();
