// One run of the trial edition: title screen, prologue, one action, end notice.
#include "scenario/run.h"

#include "console/console.h"
#include "menu/menu.h"
#include "scenario/scenario_texts.h"

namespace {

// Writes one page and waits for one key.
void show_page(const Text& text)
{
    write_text(text);
    wait_key();
}

}  // namespace

void run_trial()
{
    open_console();
    show_page(TITLE_SCREEN);
    for (const Text& page : PROLOGUE_PAGES) {
        show_page(page);
    }
    write_text(SEPARATOR_LINE);
    run_action_menu();
    write_text(END_NOTICE);
    // The first wait takes the line break left after the menu's number, the
    // second waits for the player.
    wait_key();
    wait_key();
    close_console();
}
