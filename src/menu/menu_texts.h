// Texts of the action menu, as Shift_JIS bytes (see menu_texts.cpp).
#pragma once

#include <cstdint>

extern const char MENU_HEADLINE[];
extern const char MENU_OPTIONS[];

extern const char ANSWER_EXPLORE[];
extern const char ANSWER_MOVE[];
extern const char ANSWER_REST[];
extern const char ANSWER_NOT_IMPLEMENTED[];

// Stored before every read: no option uses it, so a failed read shows as it.
inline constexpr std::int32_t CHOICE_PRESET = 777;
