// The integer-text rule and the link test.
#include <gtest/gtest.h>

#include "data/IntegerText.h"
#include "data/LinkText.h"

using namespace vz;

// The table shows what SafeStrToInt converts: an optional leading minus and then digits, with
// leading zeros accepted ("007" gives 7). Blanks, a plus sign, decimals, exponents, hex prefixes,
// a high byte and the empty text all give 0. A lone "-" also gives 0. The lowest value is written
// as -2147483647 - 1 so that the whole expression stays an int.
TEST(SafeStrToInt, DigitsAndMinusConvertEverythingElseIsZero) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{"42", 42},
                 {"-7", -7},
                 {"-", 0},
                 {"3.5", 0},
                 {" 4", 0},
                 {"4 ", 0},
                 {"", 0},
                 {"abc", 0},
                 {"0x10", 0},
                 {"+5", 0},
                 {"007", 7},
                 {"-0", 0},
                 {"1e3", 0},
                 {"\xb2", 0},
                 {"2147483647", 2147483647},
                 {"-2147483648", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(SafeStrToInt(c.text), c.value) << '"' << c.text << '"';
}

// Texts made only of digits and minus signs throw EConvertError instead of giving 0 when a minus
// stands anywhere but first or the value leaves the int32 range. So "-" alone gives 0, but "5-"
// throws.
TEST(SafeStrToInt, MalformedOrOutOfRangeIntegerTextsRaise) {
    for (const char* text :
         {"1-2", "--5", "5-", "-5-", "2147483648", "-2147483649", "99999999999999999999999"})
        EXPECT_THROW(SafeStrToInt(text), EConvertError) << text;
}

// Only the prefixes http:, https: and mailto: count, compared ignoring case. The colon is required
// ("HTTP" is false), nothing may come before the prefix, and the text after it may be empty.
TEST(LinkText, StartsWithHttpHttpsOrMailtoIgnoringCase) {
    struct Case {
        const char* text;
        bool link;
    } cases[] = {{"http://example.org", true},
                 {"HTTP:x", true},
                 {"Mailto:me@example.org", true},
                 {"mailto:", true},
                 {"https://a", true},
                 {"HTTPS:", true},
                 {"httpx://a", false},
                 {"www.example.org", false},
                 {" http://a", false},
                 {"HTTP", false},
                 {"", false}};
    for (const auto& c : cases) EXPECT_EQ(IsLinkText(c.text), c.link) << c.text;
}
