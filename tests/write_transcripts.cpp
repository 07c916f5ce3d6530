// Writes the transcripts that the tests compare the game with, from the built
// game, into the folder it is given (the build's `transcripts` target gives it
// tests/transcripts/): an intended change to what the game shows is one run
// of it and a diff to review, and an unintended one fails the tests.
//
// Each file is UTF-8, for a reviewer to read: a first line that says what it
// pins, then what the game showed, then a line break of the file's own.
//
//     write_transcripts FOLDER
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "harness/encoding.h"
#include "harness/game.h"
#include "harness/run.h"
#include "harness/screen.h"
#include "layouts.h"

namespace {

struct Transcript {
    std::string name;  // the file's, without ".txt"
    std::string pins;  // what it pins, for its first line
    std::string text;  // UTF-8
};

// Every byte of the standard run on a pipe.
std::vector<Transcript> pipe_run()
{
    play::Game game = play::start();
    return {{"full_run",
             "Pins every byte of a whole run on a pipe, typed as full_run.keys beside it (Enter at every wait, 3, "
             "Enter): the game's output as UTF-8; the last line break of this file is not the game's.",
             play::utf8(play::play_all(game, play::standard_run()))}};
}

// The screen that the standard run leaves on a UTF-8 terminal of each size,
// every row that scrolled away included.
std::vector<Transcript> screens()
{
    std::vector<Transcript> written;
    for (const play::Size size : play::screen_sizes) {
        play::Game game = play::start(
            {.terminal = true, .columns = size.columns, .rows = size.rows, .environment = {"LANG=C.UTF-8"}});
        std::string rows;
        for (const std::string& row : play::screen_rows(play::play_all(game, play::standard_run()))) {
            rows += row + "\n";
        }
        rows.pop_back();
        written.push_back({play::screen_name(size),
                           "Pins the screen that the run of full_run.keys leaves on a UTF-8 terminal of " +
                               std::to_string(size.columns) + " columns and " + std::to_string(size.rows) +
                               " rows, the rows it scrolled away first, each without its trailing blanks.",
                           rows});
    }
    return written;
}

// Every text as the game lays it out at each width the golden layouts keep.
std::vector<Transcript> golden_layouts()
{
    std::vector<Transcript> written;
    for (const layouts::Form& form : layouts::FORMS) {
        for (const std::size_t width : layouts::WIDTHS) {
            written.push_back({layouts::name(width, form), layouts::pins(width, form), layouts::written(width, form)});
        }
    }
    return written;
}

// Every writer, each of the files that it names.
using Writer = std::vector<Transcript> (*)();
constexpr Writer writers[] = {pipe_run, screens, golden_layouts};

}  // namespace

int main(int argc, char** argv)
{
    // The tests' own failures (a game that never waits, or does not exit 0)
    // are reported as in a test.
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: write_transcripts FOLDER\n";
        return 2;
    }
    // The transcripts are the built game's, whatever game the tests are
    // pointed at.
    unsetenv("VARNESHIKA_TEST_GAME");
    unsetenv("VARNESHIKA_TEST_LINE_ENDS");
    for (const Writer writer : writers) {
        for (const Transcript& transcript : writer()) {
            const std::string path = std::string(argv[1]) + "/" + transcript.name + ".txt";
            std::ofstream file(path, std::ios::binary);
            file << "# " << transcript.pins << "\n" << transcript.text << "\n";
            if (!file.flush()) {
                std::cerr << "write_transcripts: cannot write " << path << "\n";
                return 1;
            }
        }
    }
    return testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed() ? 1 : 0;
}
