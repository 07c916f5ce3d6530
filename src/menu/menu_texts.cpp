// Every text of the action menu. Compiled to Shift_JIS; the gaps between the
// options are ideographic spaces.
#include "menu/menu_texts.h"

// The question, then seven empty lines.
const char MENU_HEADLINE[] = "何をしようか。\n\n\n\n\n\n\n\n";

// All seven actions on one line, then four empty lines.
const char MENU_OPTIONS[] =
    "1.探検に行かせる　2.移動　3.休む　4.合成　5.ステータス　6.エッチする　7.あきらめる\n\n\n\n\n";

const char ANSWER_EXPLORE[] = "水筒と弁当を持たせて見送った。\n";
const char ANSWER_MOVE[] = "どこへ行こうか。\n";
const char ANSWER_REST[] = "今日は休むことにした。\n";
const char ANSWER_NOT_IMPLEMENTED[] = "未実装です。\n";
