// The page's side of the game: the terminal it is shown on, sized for the
// room there is (start.js has the rule, screenGeometry), its texts laid out
// again by the game where the room changes while the game waits, what
// reaches the line editor (line_editor.js), what was typed before it
// (start.js kept it), taps that turn a page or choose an option, the keys a
// touch screen needs, what screen readers are told, the notices read below
// the game, and the end of a run with the offer to play again. What the
// page gives the game, its Module API, is told in
// src/console/platform_web.cpp.
//
// <body data-columns> is the most columns the terminal takes,
// VARNESHIKA_COLUMNS (set by hand in cmake/Texts.cmake), that no line of the
// game's texts exceeds; <body data-options> the menu's options, which a tap
// chooses. <body data-state> tells anyone watching the page (the browser
// tests) where the run is: "playing", "waiting" once the game waits for the
// player with everything it wrote on the screen (data-waits counts these
// waits), and "over". <body data-fitted> is the size of the terminal's room
// (#screen-box, "WIDTH×HEIGHT" in CSS pixels) once the terminal is fitted to
// it and what it shows is laid out for it and painted.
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
  // The most characters of what the terminal was given before the texts
  // since the last line typed that are kept to give it again, with them,
  // where the room changes: more than its history holds.
  const MOST_KEPT = 1 << 20;
  // A pointer that moves this far (CSS pixels) between its press and its
  // release, or a finger that scrolls a row, makes no tap.
  const TAP_SLOP = 8;
  // How long an option tapped shows that it was pressed before its number
  // is typed.
  const PRESSED_SHOWN = 120;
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
  const more = document.getElementById('more');
  const pressed = document.getElementById('pressed');
  const options = body.dataset.options.split(/\s+/u);
  const spoken = document.getElementById('screen-reader-text');
  const runOver = document.getElementById('run-over');
  // What the end of a run puts into the live region that announces it.
  const runOverText = Array.from(document.getElementById('run-over-text').content.childNodes);
  const playAgain = runOverText.find((node) => node.id === 'play-again');

  // The terminal's own words, for screen readers, in the page's language.
  Terminal.strings.promptLabel = 'ゲームへの入力';

  // The terminal's colours, as the page's styles set them for the light or
  // dark scheme that the system asks for.
  const dark = matchMedia('(prefers-color-scheme: dark)');
  function theme() {
    const style = getComputedStyle(screenBox);
    const colour = (name) => style.getPropertyValue(name).trim();
    return {
      background: colour('--screen-background'),
      foreground: colour('--screen-text'),
      cursor: colour('--screen-text'),
      cursorAccent: colour('--screen-background'),
      selectionBackground: colour('--screen-selection'),
    };
  }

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
    theme: theme(),
  });
  dark.addEventListener('change', () => (terminal.options.theme = theme()));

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

  // Everything the terminal was given this run, in order, so that it can be
  // given it again; the texts the game showed since the last line typed
  // begin at shownSince, and in the terminal at its marker `sinceMarker`.
  // Until the game shows its next text, markNext: that text begins them.
  let given = [];
  let givenLength = 0;
  let shownSince = 0;
  let sinceMarker = null;
  let markNext = true;
  function give(text, parsed) {
    given.push(text);
    givenLength += text.length;
    terminal.write(text, parsed);
  }
  // Notes where the texts since the last line typed begin: here, once what
  // was given before is on the terminal. What was given before it is kept
  // only as far as the terminal's history holds it.
  function markHere() {
    shownSince = given.length;
    // (The first, the terminal's modes, stays.)
    while (givenLength > MOST_KEPT && shownSince > 2) {
      givenLength -= given.splice(1, 1)[0].length;
      shownSince -= 1;
    }
    terminal.write('', () => {
      sinceMarker?.dispose();
      sinceMarker = terminal.registerMarker(0);
    });
  }
  // Takes the texts since the last line typed (and the echo after them) off
  // the terminal: it is reset and given again what it had before them.
  function takeAwaySince() {
    given.length = shownSince;
    givenLength = given.reduce((length, text) => length + text.length, 0);
    terminal.write(`\x1bc${given.join('')}`);
    markHere();
  }

  // The game is asked to show its texts since the last line typed again,
  // laid out for the terminal as it is now (reshowing), as soon as it waits
  // (showAgainSoon) or at once where it waits already; the page takes them
  // away as the first of them comes (takeAwayFirst). Until that is painted,
  // the terminal is not fitted.
  let reshowing = false;
  let takeAwayFirst = false;
  let showAgainSoon = false;
  let fittedFor = '';
  function askToShowAgain() {
    showAgainSoon = false;
    reshowing = true;
    takeAwayFirst = true;
    hideMarks();
    return null;
  }
  // Says the terminal is fitted, once what it was given is painted (or now,
  // where it is).
  function publishFitted(painted = false) {
    const publish = () => {
      if (!reshowing && !showAgainSoon) {
        body.dataset.fitted = fittedFor;
      }
    };
    if (painted) {
      publish();
    } else {
      terminal.write('', () => requestAnimationFrame(() => requestAnimationFrame(publish)));
    }
  }

  // The terminal's size for the room there is, now: its font, columns and
  // rows. Where they change while the game waits, the game lays out again
  // what it showed since the last line typed; while it runs, once it waits.
  function fitScreen() {
    geometry = screenGeometry(screenBox);
    const { width, height } = screenBox.getBoundingClientRect();
    fittedFor = `${width}×${height}`;
    if (terminal.options.fontSize !== geometry.fontSize) {
      terminal.options.fontSize = geometry.fontSize;
    }
    if (terminal.cols !== geometry.columns || terminal.rows !== geometry.rows) {
      terminal.resize(geometry.columns, geometry.rows);
      if (body.dataset.state !== 'over' && !markNext) {
        showAgainSoon = true;
        if (editor.showAgain()) {
          askToShowAgain();
        }
      }
    }
    screen.style.width = `${geometry.width}px`;
    screen.classList.toggle('snug', geometry.snug);
    if (!title.hidden) {
      placeTitleScreen(geometry);
    }
    publishFitted();
  }
  // Once a frame at most: a change inside the observer's own call would
  // change what it observes before it is done. A room of the size fitted to
  // already (as the observer first reports it) needs nothing.
  let fitting = false;
  function fitNextFrame(entries) {
    const { width, height } = entries.at(-1).contentRect;
    if (!fitting && `${width}×${height}` === fittedFor) {
      return;
    }
    delete body.dataset.fitted;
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
  // The wait that goes on is counted: no line has been given since.
  let waitCounted = false;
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
      heldEcho.forEach((text) => give(text));
      heldEcho = null;
    }
    if (reshowing) {
      reshowing = false;
      // Where the game showed its texts again, the line being typed comes
      // after them again; where it showed none, the screen stays.
      if (!takeAwayFirst) {
        give(editor.line());
      }
      takeAwayFirst = false;
    } else if (showAgainSoon) {
      // Laid out for a room that changed since: shown again, unless a line
      // typed ahead is there for the read.
      const read = editor.takeInput(size);
      if (editor.showAgain()) {
        askToShowAgain();
      }
      return read;
    }
    return editor.takeInput(size);
  }

  // A text of the game's: the first since the last line typed, or since the
  // page asked for them again, marks where they begin.
  const shownDecoder = new TextDecoder();
  function showText(bytes) {
    if (takeAwayFirst) {
      takeAwayFirst = false;
      takeAwaySince();
    } else if (markNext) {
      // (Laid out for the room as it is: none to show again.)
      showAgainSoon = false;
      markHere();
    }
    markNext = false;
    const again = reshowing;
    give(shownDecoder.decode(bytes, { stream: true }), () => again || readOut(bytes));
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
    write: (text) => (heldEcho === null ? give(text) : heldEcho.push(text)),
    onRead: () => {
      markNext = true;
      waitCounted = false;
      hideMarks();
      setState('playing');
    },
    onLine: () => {
      noHint();
      readAfresh();
    },
    // The game waits; say so once its texts are parsed and painted (a wait
    // whose texts were shown again is counted once), with the texts since
    // the last line typed shown from their first row. The first time, the
    // terminal takes the place of the page's title screen, showing the same.
    onWait: (stillWaiting) =>
      terminal.write('', () => {
        if (stillWaiting()) {
          showFromFirstRow();
        }
        requestAnimationFrame(() =>
          requestAnimationFrame(() => {
            if (stillWaiting()) {
              title.hidden = true;
              if (!waitCounted) {
                waitCounted = true;
                waits += 1;
                body.dataset.waits = String(waits);
              }
              setState('waiting');
              publishFitted(true);
            }
          }),
        );
      }),
  });

  // Where the texts since the last line typed take more rows than the
  // terminal has, they are shown from their first row, with a mark that
  // more follows: the next Enter or tap shows the rest, and is taken for
  // nothing else.
  let restHidden = false;
  function showFromFirstRow() {
    const buffer = terminal.buffer.active;
    if (sinceMarker === null || sinceMarker.isDisposed || buffer.baseY + buffer.cursorY - sinceMarker.line < terminal.rows) {
      return;
    }
    terminal.scrollToLine(sinceMarker.line);
    restHidden = true;
    more.hidden = false;
  }
  function hideMarks() {
    restHidden = false;
    more.hidden = true;
    pressed.hidden = true;
  }
  // Shows the rest, where a mark says more follows; returns whether it did.
  function showRest() {
    if (!restHidden) {
      return false;
    }
    hideMarks();
    terminal.scrollToBottom();
    return true;
  }
  // Scrolled to the end by the player, the rest is shown.
  terminal.onScroll(() => {
    const buffer = terminal.buffer.active;
    if (restHidden && buffer.viewportY === buffer.baseY) {
      hideMarks();
    }
  });
  // Enter, or what another key types, once the rest is shown.
  terminal.onData((data) => {
    if (!(data === '\r' && showRest())) {
      editor.type(data);
    }
  });
  // (The terminal itself shows the rest for a key, before it types.)
  screen.addEventListener(
    'keydown',
    (event) => {
      if (event.key === 'Enter' && !event.isComposing && showRest()) {
        event.preventDefault();
        event.stopImmediatePropagation();
      }
    },
    true,
  );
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
    if (/^insert(LineBreak|Paragraph)$/.test(event.inputType) && showRest()) {
      textarea.value = '';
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
    const data = key === null ? '' : screenKeyData(key);
    // (Enter shows the rest first, where more follows: the terminal would
    // scroll to it before it types.)
    if (data !== '' && !(data === '\r' && showRest())) {
      terminal.input(data, true);
    }
  });

  // Where a point of the page is on the menu's options as the game waits
  // for a number: the option's number, and its cells' box in CSS pixels of
  // the terminal's room; else null.
  function optionAt(x, y) {
    const buffer = terminal.buffer.active;
    const grid = screen.querySelector('.xterm-screen').getBoundingClientRect();
    const row = Math.floor(((y - grid.top) * terminal.rows) / grid.height);
    const column = Math.floor(((x - grid.left) * terminal.cols) / grid.width);
    const line = buffer.getLine(buffer.viewportY + row);
    if (sinceMarker === null || buffer.viewportY + row < sinceMarker.line || line === undefined) {
      return null;
    }
    // The row's text, and the cell where each of its characters begins.
    let text = '';
    const cellOf = [];
    for (let cell = 0; cell < terminal.cols; ++cell) {
      const chars = line.getCell(cell)?.getChars() ?? '';
      for (const character of chars) {
        cellOf.push(cell);
        text += character;
      }
    }
    cellOf.push(terminal.cols);
    for (const option of options) {
      const at = text.indexOf(option);
      const first = cellOf[[...text.slice(0, at)].length];
      const end = cellOf[[...text.slice(0, at + option.length)].length];
      if (at !== -1 && column >= first && column < end) {
        const box = screenBox.getBoundingClientRect();
        const cell = grid.width / terminal.cols;
        const rowHeight = grid.height / terminal.rows;
        return {
          number: option.match(/^\d+/)[0],
          box: { left: grid.left - box.left + first * cell, top: grid.top - box.top + row * rowHeight, width: (end - first) * cell, height: rowHeight },
        };
      }
    }
    return null;
  }
  // Does the game wait for a number: are the menu's options among the rows
  // since the last line typed?
  function atMenu() {
    const buffer = terminal.buffer.active;
    for (let line = sinceMarker?.line ?? buffer.length; line < buffer.length; ++line) {
      if (buffer.getLine(line)?.translateToString().includes(options[0])) {
        return true;
      }
    }
    return false;
  }

  // A tap or a click on the terminal, where the game waits, goes on as a
  // page of a novel game does: it shows the rest, where more follows; at
  // the menu, on an option, it types the option's number and Enter and
  // shows the option pressed; elsewhere it is Enter, where a key is waited
  // for. While a line is being typed, a tap gives the terminal the
  // keyboard instead (a phone raises its keyboard for a focus that a tap
  // makes).
  function tapped(x, y, byTouch) {
    if (body.dataset.state === 'over') {
      return;
    }
    if (editor.line() !== '') {
      if (byTouch) {
        textarea.blur();
        terminal.focus();
      }
      return;
    }
    if (body.dataset.state !== 'waiting' || !pressed.hidden || showRest()) {
      return;
    }
    const option = optionAt(x, y);
    if (option !== null) {
      Object.assign(pressed.style, Object.fromEntries(Object.entries(option.box).map(([side, value]) => [side, `${value}px`])));
      pressed.hidden = false;
      setTimeout(() => {
        if (!pressed.hidden) {
          terminal.input(`${option.number}\r`, true);
        }
      }, PRESSED_SHOWN);
    } else if (!atMenu()) {
      terminal.input('\r', true);
    }
  }

  // A finger on the terminal: a drag scrolls its history; a tap is tapped().
  let touch = null;
  screen.addEventListener(
    'touchstart',
    (event) => {
      const [finger] = event.touches;
      touch = event.touches.length === 1 ? { x: finger.clientX, y: finger.clientY, startY: finger.clientY, rest: 0, moved: false } : null;
    },
    { passive: true },
  );
  screen.addEventListener(
    'touchmove',
    (event) => {
      if (touch === null || event.touches.length !== 1) {
        return;
      }
      const { clientX: x, clientY: y } = event.touches[0];
      touch.rest += y - touch.y;
      touch.y = y;
      touch.moved ||= Math.hypot(x - touch.x, y - touch.startY) > TAP_SLOP;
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
    const tap = touch !== null && !touch.moved ? touch : null;
    touch = null;
    if (tap !== null && body.dataset.state !== 'over') {
      // No mouse events after it: they would move the focus.
      event.preventDefault();
      tapped(tap.x, tap.startY, true);
    }
  });
  // A click of a mouse: not a drag that selects.
  // (Nor one that takes a selection away.)
  let pointerDown = null;
  screen.addEventListener(
    'mousedown',
    (event) => (pointerDown = { x: event.clientX, y: event.clientY, selected: terminal.hasSelection() || !document.getSelection().isCollapsed }),
    true,
  );
  screen.addEventListener('click', (event) => {
    const still = pointerDown !== null && !pointerDown.selected && Math.hypot(event.clientX - pointerDown.x, event.clientY - pointerDown.y) <= TAP_SLOP;
    if (event.button === 0 && still && !terminal.hasSelection() && document.getSelection().isCollapsed) {
      tapped(event.clientX, event.clientY, false);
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
    } else {
      // Closed, they leave the page at its top, the game whole in view.
      if (focusBefore?.isConnected && notices.contains(document.activeElement)) {
        focusBefore.focus({ preventScroll: true });
        focusBefore = null;
      }
      scrollTo({ top: 0 });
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
    given = [];
    givenLength = 0;
    markNext = true;
    reshowing = false;
    takeAwayFirst = false;
    showAgainSoon = false;
    hideMarks();
    editor.reset();
    for (const { data, pasted } of typedAhead.splice(0)) {
      editor.type(data, pasted);
    }
    readAfresh();
    runOver.replaceChildren();
    keys.hidden = false;
    terminal.reset();
    // Reverse wraparound: Backspace can erase back across a wrapped line.
    give('\x1b[?45h');
    terminal.options.disableStdin = false;
    terminal.focus();
    setState('playing');
    const game = await createVarneshika({
      showText,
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
      runOver.replaceChildren(document.getElementById('stopped-text').content.cloneNode(true));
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
