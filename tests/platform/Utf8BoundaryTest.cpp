// A console write converts each piece of the output on its own: a Czech letter cut in two at
// the end of a piece must wait for the next one rather than turn into two replacement marks.
#include "platform/Utf8Boundary.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrevan::platform {
namespace {

TEST(CompleteUtf8Length, HoldsBackOnlyACharacterCutShortAtTheEnd) {
    const std::string zlutoucky = "žluťoučký"; // two-byte letters
    const std::string euro = "€";              // three bytes
    const std::string smile = "\xF0\x9F\x98\x80";
    const struct {
        std::string text;
        std::size_t complete;
    } cases[] = {
        {"", 0},
        {"sudá", 5},
        {zlutoucky, zlutoucky.size()},
        {"sud\xC3", 3},
        {"a" + euro.substr(0, 1), 1},
        {"a" + euro.substr(0, 2), 1},
        {"a" + euro, 4},
        {"a" + smile.substr(0, 3), 1},
        {"a" + smile, 5},
        {"a\x80", 2},         // a stray continuation byte goes on, for the conversion to mark
        {"a\x80\x80\x80", 4}, // so do continuation bytes with no lead in reach
        {"a\xFF", 2},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(CompleteUtf8Length(testCase.text), testCase.complete) << testCase.text;
    }
}

} // namespace
} // namespace ostrevan::platform
