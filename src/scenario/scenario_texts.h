// Texts of the run from title screen to end notice, as Shift_JIS bytes.
#pragma once

#include <cstddef>

extern const char TITLE_SCREEN[];
extern const char SEPARATOR_LINE[];
extern const char END_NOTICE[];

// The prologue, one text per page, in the order they are told
// (prologue_pages.cpp).
inline constexpr std::size_t PROLOGUE_PAGE_COUNT = 15;
extern const char* const PROLOGUE_PAGES[PROLOGUE_PAGE_COUNT];
