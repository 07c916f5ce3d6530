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
bool screen = false;
std::vector<std::string> shown_units;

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
    const std::size_t count = std::min(size, next.size());
    std::memcpy(buffer, next.data(), count);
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
