// The action menu: shows the seven actions and reads a number until one of
// the answered actions (1 to 3) is chosen. 0 is not an action but the way to
// have the menu shown again, so it gets no answer of its own. Every other
// number, and a line that holds none, is answered as not implemented.
#include "menu/menu.h"

#include <cstdint>
#include <cstdio>

#include "console/console.h"
#include "menu/menu_texts.h"

namespace {

// Stored before every read: no option uses it, so a failed read shows as it.
constexpr std::int32_t CHOICE_PRESET = 777;

}  // namespace

void run_action_menu()
{
    for (;;) {
        // As one, so that a short screen keeps the question in view above
        // the options while the game waits for the number.
        write_texts(MENU_HEADLINE, MENU_OPTIONS);
        std::int32_t choice = CHOICE_PRESET;
        const int converted = read_choice(choice);
        if (converted == EOF) {
            // Nothing more can ever be chosen; showing the menu again would
            // only repeat it without end.
            return;
        }
        switch (choice) {
        case 0:
            break;
        case 1:
            write_text(ANSWER_EXPLORE);
            return;
        case 2:
            write_text(ANSWER_MOVE);
            return;
        case 3:
            write_text(ANSWER_REST);
            return;
        default:
            write_text(ANSWER_NOT_IMPLEMENTED);
            break;
        }
        if (converted == 0) {
            // The line did not start with a number; left pending, it would
            // fail every new read at once.
            discard_line();
        }
    }
}
