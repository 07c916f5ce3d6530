// A text with a character that Shift_JIS cannot hold: compiling it the way
// the game's texts are compiled must fail, not turn the character into "?".
const char TEXT[] = "ヴァルネシカ🌙";
