// The prologue, told by the narrator, one entry per page. Compiled to
// Shift_JIS: a character without a Shift_JIS form stops the build.
//
// Whether a page ends with "\n" shapes the screen: the Enter that the player
// types is echoed, so a page that ends with a line break is followed by an
// empty line, and one that does not is followed directly by the next text.
#include "scenario/scenario_texts.h"

const char* const PROLOGUE_PAGES[PROLOGUE_PAGE_COUNT] = {
    // 1: the gods are leaving, and the world shows it.
    "\n"
    "神々がこの世界を去ろうとしている。\n"
    "そんな話を、誰が信じただろう。\n"
    "事実上の最高権力者である司祭の口から出た言葉でなければ。\n"
    "科学とその恩恵を信じる、いわば反対側の立場にいた私は、\n"
    "変化が目に見えて現れ始めるまで、その話を気にも留めていなかった。\n"
    "鳥が死んだ。\n"
    "魚が死んだ。\n"
    "風が止んだ。\n"
    "海が凪いだ。\n"
    "草木が枯れた。\n"
    "獣が死に絶えた。\n",

    // 2: too late; the diary, the altar, the map, and the journey alone.
    "何かをしなければならないと気づいた時には、もう遅かった。\n"
    "司祭が亡くなって数年が過ぎた頃、遺された日記に手がかりを見つけた。\n"
    "祭壇を修復しなければならない、と。\n"
    "さらに調べを進めると、地図のようなものが見つかった。\n"
    "私は一人で行くことに決めた。\n"
    "人手を割く余裕など、どこにもない。\n"
    "ほとんどの者が、すでに死んでしまったのだから。",

    // 3 to 5: the silence of the journey.
    "...\n",
    "......\n",
    "..........\n",

    // 6: something stands where nothing can.
    "なぜ、と口が勝手に問うていた。\n"
    "私の背丈の半分ほどの「人」が、この場所に立っている。ありえない。\n"
    "いや、人ではない。もっと高位で高貴な、理解の及ばない存在、「あれ」だ。",

    // 7 to 9: it comes closer.
    "「あれ」がこちらへ近づいてくる。\n",
    "「これ」と呼べるほどの距離まで、近づいてきた。\n",
    "「これ」が口を開く。足はこわばり、手は凍えたように震えている。\n",

    // 10: the narrator cannot look away.
    "目を逸らすことができない。\n"
    "獲物を前にした狩人のように、ただ見据えている。\n"
    "いや、目を逸らすことが許されないのだ。",

    // 11 and 12: the first words.
    "そして、その時は訪れた。\n",
    "「はじめまして、ご主人様！」\n"
    "...\n"
    "......\n"
    ".........\n",

    // 13 and 14: bewilderment.
    "???\n"
    "何が起きているのか、まったく理解が追いつかない。\n",
    "「は、ははは...ご主人様...？」\n",

    // 15: the beginning.
    "これが、「私」と「あれ」との出会いだった。\n"
    "そして、この出会いこそが、すべての始まりだった。",
};
