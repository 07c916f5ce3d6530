// Runs inside the game's module, before emscripten's runtime. The wasm is in
// the page itself: with no fetch in reach the runtime decodes it from there
// instead of fetching it as a data: URL, so the page makes no request at all.
// (What the page gives the module, its Module API, is told in
// src/console/platform_web.cpp.)
var fetch;
