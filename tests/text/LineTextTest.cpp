// The line helpers shared by the settings file, the port map and the terminal tool's profile.
#include "text/LineText.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrevan::text {
namespace {

TEST(Trim, TakesOnlyTheGivenBlanksAndOnlyAtTheEnds) {
    const struct {
        std::string_view text;
        std::string_view blanks;
        std::string_view trimmed;
    } cases[] = {
        {"", kLineBlanks, ""},
        {" \t ", kLineBlanks, ""},
        {"COM3", kLineBlanks, "COM3"},
        {" \tCOM3 \t", kLineBlanks, "COM3"},
        {"  a b  ", kLineBlanks, "a b"},     // blanks inside stay
        {"value\r", kLineBlanks, "value\r"}, // a CR is no blank on a settings line
        {" value\r", " \t\r", "value"},      // where the caller says so, it is
        {"\r\n x \n", " \t\r\n", "x"},
        {"\xC5\xBE ", kLineBlanks, "\xC5\xBE"}, // bytes of a Czech letter are no blanks
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.text, c.blanks), c.trimmed) << '"' << std::string(c.text) << '"';
    }
}

TEST(Unquoted, TakesOffOnlyAPairOfTheSameQuotes) {
    const struct {
        std::string_view text;
        bool quoted;
        std::string_view inside;
    } cases[] = {
        {"\"/dev/ttyUSB0\"", true, "/dev/ttyUSB0"},
        {"'/dev/ttyUSB0'", true, "/dev/ttyUSB0"},
        {"\"\"", true, ""},
        {"\"", false, "\""},
        {"'a\"", false, "'a\""},
        {"\"a", false, "\"a"},
        {"a b", false, "a b"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsQuoted(c.text), c.quoted) << std::string(c.text);
        EXPECT_EQ(Unquoted(c.text), c.inside) << std::string(c.text);
    }
}

TEST(AfterUtf8Mark, SkipsTheWholeMarkAtTheStartOnly) {
    EXPECT_EQ(AfterUtf8Mark("\xEF\xBB\xBF[komunikace]"), std::string_view("[komunikace]"));
    EXPECT_EQ(AfterUtf8Mark("\xEF\xBB\xBF"), std::string_view());
    EXPECT_EQ(AfterUtf8Mark("[komunikace]"), std::nullopt);
    EXPECT_EQ(AfterUtf8Mark("\xEF\xBB"), std::nullopt) << "a mark cut short is no mark";
    EXPECT_EQ(AfterUtf8Mark("a\xEF\xBB\xBF"), std::nullopt) << "only at the start";
}

} // namespace
} // namespace ostrevan::text
