// The title screen and the lines around the action menu. Compiled to
// Shift_JIS; the wide gaps are ideographic spaces.
#include "scenario/scenario_texts.h"

const char TITLE_SCREEN[] =
    "ヴァルネシカ。\n"
    "\n"
    "\n"
    "制作　　　ゾディマク\n"
    "ver.体験版\n"
    "\n"
    "PUSH　ANY KEY & ENTER.\n";

// 52 slashes.
const char SEPARATOR_LINE[] = "////////////////////////////////////////////////////\n";

// No line break at the end: the player's Enter ends the line.
const char END_NOTICE[] =
    "////////////////////////////////////////////////////\n"
    "体験版0.20は以上となります。";
