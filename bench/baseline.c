/* The least a program can do for one scripted run: the game's own texts,
 * written with fwrite and fflush at the game's points, and getchar where the
 * game reads (Enter at every wait, "3", Enter). */
#include <stdio.h>
#include <string.h>

extern const char TITLE_SCREEN[], SEPARATOR_LINE[], END_NOTICE[];
extern const char MENU_HEADLINE[], MENU_OPTIONS[], ANSWER_REST[];
extern const char* const PROLOGUE_PAGES[15];

static void put(const char* text) { fwrite(text, 1, strlen(text), stdout); fflush(stdout); }

int main(void)
{
    put(TITLE_SCREEN); getchar();
    for (int page = 0; page < 15; ++page) { put(PROLOGUE_PAGES[page]); getchar(); }
    put(SEPARATOR_LINE); put(MENU_HEADLINE); put(MENU_OPTIONS); getchar();
    put(ANSWER_REST); put(END_NOTICE); getchar(); getchar();
    return 0;
}
