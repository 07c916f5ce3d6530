/*
 * Stands in for the console's platform with file-level state that tests set and the platform
 * functions read. Entries given to set_input are used up in order by read_input, while show_units
 * collects output. Each delivery or screen change records how many units had been shown by then.
 */
#include "fake_platform.h"

#include <algorithm>
#include <cstring>

#include "console/platform.h"

namespace {

std::vector<std::string> input;
std::size_t delivered = 0;
std::size_t calls = 0;
Encoding form = Encoding::shift_jis;
Terminal terminal{};
Terminal changed_terminal{};
bool screen = false;
std::vector<std::string> shown_units;
std::size_t at_input = 0;
std::size_t at_change = 0;

}  // namespace

namespace fake {

void set_input(std::vector<std::string> deliveries)
{
    input = std::move(deliveries);
    delivered = 0;
    calls = 0;
}

std::size_t reads()
{
    return calls;
}

// The explicit length keeps the leading NUL and the 14 characters after it; without it the string
// would be empty, the entry that means end of input.
const std::string SCREEN_CHANGE{"\0screen changed", 15};

void set_changed_screen(const Terminal& changed)
{
    changed_terminal = changed;
}

std::size_t shown_at_input()
{
    return at_input;
}

std::size_t shown_at_change()
{
    return at_change;
}

void set_input_form(Encoding typed)
{
    form = typed;
}

void set_output(const Terminal& given, bool on_screen)
{
    terminal = given;
    screen = on_screen;
    shown_units.clear();
}

std::vector<std::string>& shown()
{
    return shown_units;
}

}  // namespace fake

Streams open_platform()
{
    return {form, Encoding::shift_jis, screen};
}

std::size_t read_input(char* buffer, std::size_t size)
{
    ++calls;
    if (delivered == input.size()) {
        return 0;
    }
    std::string& next = input[delivered];
    if (next == fake::SCREEN_CHANGE) {
        ++delivered;
        terminal = changed_terminal;
        at_change = shown_units.size();
        return SCREEN_CHANGED;
    }
    at_input = shown_units.size();
    const std::size_t count = std::min(size, next.size());
    std::memcpy(buffer, next.data(), count);
    // An entry longer than the buffer spans several calls: six bytes read with size 4 come as 4,
    // then 2. An empty entry returns 0 once and is passed.
    next.erase(0, count);
    if (next.empty()) {
        ++delivered;
    }
    return count;
}

Terminal look_at_terminal()
{
    return terminal;
}

void show_units(std::string_view units)
{
    shown_units.emplace_back(units);
}
