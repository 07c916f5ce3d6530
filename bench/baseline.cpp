// The least a program can do for the standard run, which bench.sh types from
// tests/transcripts/full_run.keys: the game's own texts, written with fwrite
// and fflush at the game's points, and getchar where the game reads. The
// answer it writes is the one for the action typed at the menu.
#include <array>
#include <cstdio>

#include "menu/menu_texts.h"
#include "scenario/scenario_texts.h"

// The answers of actions 1, 2 and 3, each of which ends the menu.
static constexpr std::array<const Text*, 3> ANSWERS = {&ANSWER_EXPLORE, &ANSWER_MOVE, &ANSWER_REST};

static void put(const Text& text)
{
    std::fwrite(text.shift_jis.data(), 1, text.shift_jis.size(), stdout);
    std::fflush(stdout);
}

int main()
{
    put(TITLE_SCREEN);
    std::getchar();
    for (const Text& page : PROLOGUE_PAGES) {
        put(page);
        std::getchar();
    }
    put(SEPARATOR_LINE);
    put(MENU_HEADLINE);
    put(MENU_OPTIONS);
    const int action = std::getchar() - '1';
    if (action < 0 || action >= static_cast<int>(ANSWERS.size())) {
        return 2;  // a run that this baseline cannot do
    }
    put(*ANSWERS[static_cast<std::size_t>(action)]);
    put(END_NOTICE);
    // The line break after the action's number, then the last Enter.
    std::getchar();
    std::getchar();
    return 0;
}
