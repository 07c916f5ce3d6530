// The page's first script, run as soon as the title screen and the screen's
// keys are parsed and before the page is first painted: it sizes the title
// screen that the page holds as the terminal will show it, so that the
// first frame already shows it where the terminal will, in the same font
// and size; it keeps what is
// typed, tapped or pasted from then on until the terminal takes the
// keyboard (takeTypedAhead), as a terminal keeps what is typed before a
// program reads; it starts the rest of the page's scripts (in <template
// id="scripts">) once the title screen is painted and the page is parsed;
// and where the browser has no WebAssembly, it puts a line that says so in
// the place of the title screen's prompt (#title-prompt), which no key could
// answer.
//
// screenGeometry() is the page's rule for the terminal's size, which
// page.js applies again whenever the room for the terminal changes, to the
// title screen too (placeTitleScreen) while it is shown.
'use strict';

// The terminal's size for the room it has (the element #screen-box): the
// largest text up to MOST_FONT_SIZE CSS pixels that leaves LEAST_COLUMNS
// columns beside its scrollbar and whose rows hold the game's tallest text
// as the game lays it out for those columns (<body data-rows>, the rows it
// takes at each width from one column up: web/tallest_text.cpp); where no
// size does, the least: LEAST_FONT_SIZE, or on a zoomed window (not a
// phone) the size that makes the text as large on the screen as at 100 %;
// and never more than fits LEAST_COLUMNS across the room's whole width. Then as many columns as fit, up to the game's (<body
// data-columns>), and as many rows. Where the room is too narrow for the
// scrollbar beside the rows (a phone held upright), the rows take the whole
// width and the scrollbar is not shown ("snug"). Sizes are whole CSS pixels.
//
// Cells are measured as the terminal measures them: the advance of "W" in
// the font, and its font box's height rounded up to device pixels.
// Returns { font, fontSize, columns, rows, cellWidth, rowHeight, width,
// edge, snug }: width is the terminal's, its rows and the scrollbar beside
// them; edge the room left around it for the focus ring (--focus-room).
function screenGeometry(room) {
  const LEAST_COLUMNS = 40;
  const LEAST_FONT_SIZE = 14;
  const MOST_FONT_SIZE = 24;
  // The terminal's scrollbar, as wide as the terminal draws it.
  const SCROLLBAR_WIDTH = 14;
  const { dataset } = document.body;
  screenGeometry.tallest ??= dataset.rows.split(',').map(Number);
  const tallest = screenGeometry.tallest;
  const mostColumns = Number(dataset.columns);
  const style = getComputedStyle(room);
  const font = style.fontFamily;
  const edge = parseFloat(style.getPropertyValue('--focus-room')) || 0;
  const { width, height } = room.getBoundingClientRect();
  screenGeometry.context ??= new OffscreenCanvas(1, 1).getContext('2d');
  const measure = (size) => {
    screenGeometry.context.font = `${size}px ${font}`;
    const metrics = screenGeometry.context.measureText('W');
    return { width: metrics.width, height: metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent };
  };
  // How many of `size` fit in `room`, allowing for the fonts' advances
  // being a hair over their round values (8.00002 px).
  const fitting = (room, size) => Math.floor(room / size + 1e-3);
  const cellPerPixel = measure(100).width / 100;
  // The terminal at `fontSize` in a room of `across` × `down`.
  const at = (fontSize, across, down) => {
    const cell = measure(fontSize);
    let columns = Math.min(mostColumns, fitting(across - 2 * edge - SCROLLBAR_WIDTH, cell.width));
    const snug = columns < LEAST_COLUMNS;
    if (snug) {
      columns = Math.max(1, Math.min(mostColumns, fitting(across, cell.width)));
    }
    const rowHeight = Math.ceil(cell.height * devicePixelRatio) / devicePixelRatio;
    return {
      font,
      fontSize,
      columns,
      rows: Math.max(1, Math.floor((down - 2 * edge) / rowHeight)),
      cellWidth: cell.width,
      rowHeight,
      width: Math.round(cell.width * columns) + (snug ? 0 : SCROLLBAR_WIDTH),
      edge,
      snug,
    };
  };
  const holdsTallest = (terminal) => terminal.rows >= tallest[Math.min(terminal.columns, tallest.length) - 1];
  // The largest size that holds the tallest text, down to `least`.
  const chosen = (across, down, least) => {
    const beside = fitting(across - 2 * edge - SCROLLBAR_WIDTH, LEAST_COLUMNS * cellPerPixel);
    const most = beside >= least ? Math.min(MOST_FONT_SIZE, beside) : Math.max(1, Math.min(least, fitting(across, LEAST_COLUMNS * cellPerPixel)));
    for (let size = most; size > Math.min(least, most); --size) {
      const terminal = at(size, across, down);
      if (holdsTallest(terminal)) {
        return terminal;
      }
    }
    return at(Math.min(least, most), across, down);
  };
  const zoom = matchMedia('(pointer: coarse)').matches ? 1 : devicePixelRatio;
  const least = zoom > 1 ? Math.ceil(chosen(width * zoom, height * zoom, LEAST_FONT_SIZE).fontSize / zoom) : LEAST_FONT_SIZE;
  return chosen(width, height, least);
}

// The page's title screen where the terminal's first row is, for
// `geometry` (screenGeometry's), in its font and size.
function placeTitleScreen(geometry) {
  Object.assign(document.getElementById('title-screen').style, {
    width: `${geometry.width}px`,
    margin: `${geometry.edge}px auto 0`,
    fontSize: `${geometry.fontSize}px`,
    lineHeight: `${geometry.rowHeight}px`,
  });
}

// What Enter and Backspace send on the terminal, and so what the screen's
// keys of those names (the buttons of #keys) type; the others type what
// they show.
const KEY_DATA = { Enter: '\r', Backspace: '\x7f' };
function screenKeyData(key) {
  return KEY_DATA[key.dataset.key] ?? key.textContent;
}

// What was typed, tapped and pasted since the title screen was painted, in
// order, as [{ data, pasted }], each as the terminal would have sent it;
// from this call on, nothing more is kept: the terminal has the keyboard.
// The line editor bounds it as it bounds any paste.
let takeTypedAhead = () => [];

(() => {
  const title = document.getElementById('title-screen');
  const hint = document.getElementById('turn-hint');
  const keys = document.getElementById('keys');

  // Screen readers read the terminal's text instead, once it has it, so
  // that the title is never read twice.
  placeTitleScreen(screenGeometry(document.getElementById('screen-box')));
  title.setAttribute('aria-hidden', 'true');
  hint.hidden = false;
  keys.hidden = false;

  // The keys a terminal line takes, as the terminal sends them: characters,
  // Enter, Backspace, Ctrl-D and Ctrl-U. The browser's own shortcuts and the
  // keys of its controls (a Tab, an Enter on a link) stay the browser's.
  const kept = [];
  const CTRL_KEYS = { d: '\x04', u: '\x15' };
  function keyData(event) {
    if (event.altKey || event.metaKey || event.isComposing) {
      return '';
    }
    if (event.ctrlKey) {
      return CTRL_KEYS[event.key.toLowerCase()] ?? '';
    }
    return KEY_DATA[event.key] ?? ([...event.key].length === 1 ? event.key : '');
  }
  const onControl = (event) => event.target instanceof Element && event.target.closest('a, button, summary, input, textarea') !== null;
  function keepKey(event) {
    const data = keyData(event);
    if (data !== '' && !onControl(event)) {
      event.preventDefault();
      kept.push({ data, pasted: false });
    }
  }
  function keepPaste(event) {
    if (!onControl(event)) {
      event.preventDefault();
      kept.push({ data: event.clipboardData?.getData('text/plain') ?? '', pasted: true });
    }
  }
  // A tap keeps the focus where it is (page.js says why).
  const keepFocus = (event) => event.preventDefault();
  function keepTap(event) {
    const key = event.target.closest('button');
    if (key !== null) {
      kept.push({ data: screenKeyData(key), pasted: false });
    }
  }
  document.addEventListener('keydown', keepKey, true);
  document.addEventListener('paste', keepPaste, true);
  keys.addEventListener('mousedown', keepFocus);
  keys.addEventListener('click', keepTap);
  takeTypedAhead = () => {
    document.removeEventListener('keydown', keepKey, true);
    document.removeEventListener('paste', keepPaste, true);
    keys.removeEventListener('mousedown', keepFocus);
    keys.removeEventListener('click', keepTap);
    takeTypedAhead = () => [];
    return kept.splice(0);
  };

  function startScripts() {
    if (typeof WebAssembly !== 'object') {
      // The title screen stays, for everyone, with what to do instead in
      // the place of its prompt (its last line), which no key can answer;
      // and nothing is kept for a game that cannot run.
      takeTypedAhead();
      title.removeAttribute('aria-hidden');
      hint.hidden = true;
      keys.hidden = true;
      const prompt = document.getElementById('title-prompt');
      prompt.replaceChildren(document.getElementById('cannot-run-text').content.cloneNode(true));
      prompt.classList.add('cannot-run');
      return;
    }
    // A script that is made and put into the page runs at once, in order.
    for (const source of document.getElementById('scripts').content.querySelectorAll('script')) {
      const script = document.createElement('script');
      script.text = source.text;
      document.body.append(script);
    }
  }

  // Once the title screen is painted: at the browser's first contentful
  // paint, where it times paints (Firefox paints its first frame only a
  // while after the first frame callback), else after the first frame (what
  // a frame callback queues runs once that frame is painted); and at the
  // latest a second after the page is parsed, should neither come.
  let latest;
  const painted = new Promise((resolve) => {
    const next = () => setTimeout(resolve);
    if (PerformanceObserver.supportedEntryTypes?.includes('paint')) {
      new PerformanceObserver((entries, observer) => {
        if (entries.getEntriesByName('first-contentful-paint').length > 0) {
          observer.disconnect();
          next();
        }
      }).observe({ type: 'paint', buffered: true });
    } else {
      requestAnimationFrame(next);
    }
    latest = resolve;
  });
  const parsed = new Promise((resolve) =>
    document.addEventListener(
      'DOMContentLoaded',
      () => {
        const fallback = setTimeout(latest, 1000);
        painted.then(() => clearTimeout(fallback));
        resolve();
      },
      { once: true },
    ),
  );
  Promise.all([painted, parsed]).then(startScripts);
})();
