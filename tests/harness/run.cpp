#include "harness/run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness/encoding.h"
#include "texts.h"

namespace play {
namespace {

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace

std::vector<std::string> standard_run()
{
    const std::string keys = read_file(std::string(VARNESHIKA_TRANSCRIPTS) + "/full_run.keys");
    std::vector<std::string> steps = lines(keys);
    if (!steps.back().empty()) {
        throw std::runtime_error("full_run.keys must end with a line break");
    }
    steps.pop_back();
    for (std::string& step : steps) {
        step += '\n';
    }
    return steps;
}

std::string transcript(const std::string& name)
{
    std::string text = read_file(std::string(VARNESHIKA_TRANSCRIPTS) + "/" + name + ".txt");
    // The first line says what the transcript pins; the file's last line
    // break is its own.
    if (!text.starts_with("# ") || !text.ends_with("\n")) {
        throw std::runtime_error("no transcript " + name);
    }
    text = text.substr(text.find('\n') + 1);
    text.pop_back();
    return sjis(text);
}

std::vector<std::string> prologue_pages(const Options& options)
{
    Game game = start(options);
    EXPECT_EQ(take_output(game), sjis(text::title));
    std::vector<std::string> pages;
    for (std::size_t page = 0; page < prologue_length && !game.exited; ++page) {
        pages.push_back(send_until_read(game, "\n"));
    }
    return pages;
}

std::vector<std::string> lines(std::string_view text, std::string_view line_end)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (auto end = text.find(line_end); end != std::string_view::npos; end = text.find(line_end, from)) {
        out.emplace_back(text.substr(from, end - from));
        from = end + line_end.size();
    }
    out.emplace_back(text.substr(from));
    return out;
}

}  // namespace play
