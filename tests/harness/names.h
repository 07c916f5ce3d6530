// Names for the rows of a table of cases, so that a failing row names itself:
// each row has a `what`, which becomes its test's name (and is what a test
// listing prints for it).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace play {

// `what` as GoogleTest takes a name: each run of characters other than
// ASCII letters and digits becomes one '_'.
inline std::string case_name(std::string_view what)
{
    std::string name;
    bool gap = false;
    for (const char c : what) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!kept) {
            gap = !name.empty();
            continue;
        }
        if (gap) {
            name += '_';
            gap = false;
        }
        name += c;
    }
    return name.empty() ? "_" : name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P over a table of rows.
template <typename Row>
std::string name_of(const testing::TestParamInfo<Row>& row)
{
    return case_name(row.param.what);
}

}  // namespace play
