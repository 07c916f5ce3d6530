// The game's own transcript, as the page hands it over: every text the game
// shows and every piece of a line it reads, in order (and, in window.reads,
// how many reads it made), recorded inside the
// page by a script that runs before the page's own (openGame's init) and
// wraps the game's Module functions. Played a line at a time at the waits,
// it is what a terminal shows, each line of it one row where nothing
// wrapped: the game lays its texts out for the terminal's width. Where the
// page asks the game to show its texts since the last line again (a read
// given null: the terminal changed size), they take the place of what they
// were; window.showings counts these. window.shownSince is where the texts
// since the last line begin in window.transcript.
export function recordTranscript() {
  window.transcript = [];
  window.reads = 0;
  window.showings = 0;
  window.shownSince = 0;
  const shown = new TextDecoder();
  const read = new TextDecoder();
  // Where the texts since the last line begin, and whether the next text
  // takes their place.
  let sinceRead = 0;
  let takeAway = false;
  let createGame;
  Object.defineProperty(window, 'createVarneshika', {
    configurable: true,
    set: (create) => (createGame = create),
    get: () =>
      createGame &&
      ((module) =>
        createGame({
          ...module,
          showText: (bytes) => {
            if (takeAway) {
              takeAway = false;
              window.transcript.length = sinceRead;
            }
            window.transcript.push(shown.decode(bytes, { stream: true }));
            return module.showText(bytes);
          },
          takeInput: async (size) => {
            const bytes = await module.takeInput(size);
            if (bytes === null) {
              window.showings += 1;
              takeAway = true;
              return bytes;
            }
            takeAway = false;
            window.reads += 1;
            window.transcript.push(read.decode(bytes, { stream: true }));
            sinceRead = window.transcript.length;
            window.shownSince = sinceRead;
            return bytes;
          },
        })),
  });
}

// The transcript so far, as one text (run with recordTranscript as init).
export function transcriptOf(page) {
  return page.evaluate(() => window.transcript.join(''));
}

// What a layout may move into other rows but never lose: a text without
// its spaces and line breaks.
export function letters(text) {
  return text.replace(/[ \u3000\n\r]/g, '');
}
