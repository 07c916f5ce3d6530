// The harness of the page's browser tests, one file for each of its jobs:
//   open.mjs       opening the page in an engine, and what each engine can do
//   chromium.mjs, firefox.mjs, webkit.mjs   each engine's driver
//   page_driver.mjs  what the Chromium and Firefox drivers share
//   processes.mjs  the programs, ports and folders a run starts and removes
//   screen.mjs     reading the terminal's rows and the page's layout
//   play.mjs       playing: waiting for the game, typing, tapping
//   texts.mjs      the game's texts, the standard run and the typing table
//   transcript.mjs the game's own transcript, recorded inside the page
//   png.mjs        reading a screenshot
//
// Run as: node FILE.test.mjs BUILT_PAGE [ENGINE], with VARNESHIKA_TEXTS naming
// the build's texts.json and VARNESHIKA_KEYS the standard run's keys, and
// optionally VARNESHIKA_CHROMIUM, VARNESHIKA_FIREFOX, VARNESHIKA_WEBKIT_DRIVER
// and VARNESHIKA_MINIBROWSER.
export * from './open.mjs';
export { faultHeard } from './page_driver.mjs';
export * from './play.mjs';
export * from './png.mjs';
export * from './screen.mjs';
export * from './texts.mjs';
export * from './transcript.mjs';
