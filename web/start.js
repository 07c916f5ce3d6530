// The page's first script, run as soon as the title screen is parsed and
// before the page is first painted: it sizes the title screen that the page
// holds as the terminal will show it, so that the first frame already shows
// it where the terminal will, in the same font and size; it starts the rest
// of the page's scripts (in <template id="scripts">) once the title screen
// is painted and the page is parsed; and where the browser has no
// WebAssembly, it leaves the title screen with a line that says so instead.
//
// screenGeometry() is the page's rule for the terminal's size, which
// page.js applies again whenever the room for the terminal changes, to the
// title screen too (placeTitleScreen) while it is shown.
'use strict';

// The terminal's size for the room it has (the element #screen-box): the
// largest text up to MOST_FONT_SIZE CSS pixels that leaves LEAST_COLUMNS
// columns beside its scrollbar, and never less than LEAST_FONT_SIZE where
// the room's whole width holds LEAST_COLUMNS columns of that; then as many
// columns as fit, up to the game's (<body data-columns>), and as many rows.
// Where the room is too narrow for the scrollbar beside the rows (a phone
// held upright), the rows take the whole width, the scrollbar and the focus
// outline over their edge ("snug"). Zoom makes the room narrower in CSS
// pixels, so the text stays as large in CSS pixels, that is larger on the
// screen, with fewer columns; only when even LEAST_COLUMNS columns would no
// longer fit does it shrink. Sizes are whole CSS pixels.
//
// Cells are measured as the terminal measures them: the advance of "W" in
// the font, and its font box's height rounded up to device pixels.
// Returns { font, fontSize, columns, rows, cellWidth, rowHeight, width,
// edge, snug }: width is the terminal's, its rows and the scrollbar beside
// them; edge the room left around it for the focus outline (--focus-room).
function screenGeometry(room) {
  const LEAST_COLUMNS = 40;
  const LEAST_FONT_SIZE = 16;
  const MOST_FONT_SIZE = 24;
  // The terminal's scrollbar, as wide as the terminal draws it.
  const SCROLLBAR_WIDTH = 14;
  const mostColumns = Number(document.body.dataset.columns);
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
  const besideRows = width - 2 * edge - SCROLLBAR_WIDTH;
  let fontSize = Math.min(MOST_FONT_SIZE, fitting(besideRows, LEAST_COLUMNS * cellPerPixel));
  if (fontSize < LEAST_FONT_SIZE) {
    fontSize = Math.max(1, Math.min(LEAST_FONT_SIZE, fitting(width, LEAST_COLUMNS * cellPerPixel)));
  }
  const cell = measure(fontSize);
  let columns = Math.min(mostColumns, fitting(besideRows, cell.width));
  const snug = columns < LEAST_COLUMNS;
  if (snug) {
    columns = Math.max(1, Math.min(mostColumns, fitting(width, cell.width)));
  }
  const rowHeight = Math.ceil(cell.height * devicePixelRatio) / devicePixelRatio;
  return {
    font,
    fontSize,
    columns,
    rows: Math.max(1, Math.floor((height - 2 * edge) / rowHeight)),
    cellWidth: cell.width,
    rowHeight,
    width: Math.round(cell.width * columns) + (snug ? 0 : SCROLLBAR_WIDTH),
    edge,
    snug,
  };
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

(() => {
  const title = document.getElementById('title-screen');
  const hint = document.getElementById('turn-hint');

  // Screen readers read the terminal's text instead, once it has it, so
  // that the title is never read twice.
  placeTitleScreen(screenGeometry(document.getElementById('screen-box')));
  title.setAttribute('aria-hidden', 'true');
  hint.hidden = false;

  function startScripts() {
    if (typeof WebAssembly !== 'object') {
      // The title screen stays, for everyone, with what to do instead.
      title.removeAttribute('aria-hidden');
      hint.hidden = true;
      document.getElementById('run-over').textContent =
        'このブラウザーではゲームを動かせません (WebAssembly が使えません)。WebAssembly を有効にするか、新しいブラウザーで開いてください。';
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
