/*
 * Checks the conversion between text and 32-bit integers and the wording of its errors. parseInt32
 * answers a bad text with an empty optional, while toInt32 throws a ConversionError. Its message
 * quotes the text, cut to the length that quotedText also keeps, and withFullStop completes the
 * sentence for display.
 */
#include "errors.h"
#include "int_text.h"
#include "text_codec.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kl;

struct ConversionCase {
    const char* text;
    std::optional<std::int32_t> value;
};

TEST(IntText, StrictConversion) {
    // Leading blanks, a sign and leading zeros are accepted. A trailing blank, a tab, a gap after
    // the sign and full-width digits are refused, as is a value one step past either end of the
    // range.
    const ConversionCase cases[] = {
        {"42", 42},
        {"0042", 42},
        {"   7", 7},
        {"+15", 15},
        {"-15", -15},
        {"  -0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"12 ", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5", std::nullopt},
        {"\t5", std::nullopt},
        {"- 5", std::nullopt},
        {"0x10", std::nullopt},
        {"１２", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInt32(c.text), c.value) << "'" << c.text << "'";
    }
}

TEST(IntText, FailedConversionNamesTheText) {
    try {
        toInt32("12 ");
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'12 ' is not a valid integer value");
        EXPECT_EQ(withFullStop(e.what()), "'12 ' is not a valid integer value.");
    }
}

// A text that ends in a full stop or a closing bracket is left alone, and an empty one stays
// empty.
TEST(IntText, FullStopRule) {
    EXPECT_EQ(withFullStop("Файл не открывается."), "Файл не открывается.");
    EXPECT_EQ(withFullStop("ошибка (код 5)"), "ошибка (код 5)");
    EXPECT_EQ(withFullStop("abc"), "abc.");
    EXPECT_EQ(withFullStop("Ошибка"), "Ошибка.");
    EXPECT_EQ(withFullStop(""), "");
}

TEST(IntText, PlainDecimalText) {
    EXPECT_EQ(intToText(0), "0");
    EXPECT_EQ(intToText(1250), "1250");
    EXPECT_EQ(intToText(-7), "-7");
    EXPECT_EQ(intToText(INT32_MIN), "-2147483648");
}

TEST(IntText, LongTextsAreQuotedCut) {
    const std::string ellipsis = "…";
    const std::string hundredCyrillic = [] {
        std::string text;
        for (int i = 0; i < 100; ++i) text += "щ";
        return text;
    }();
    struct Case {
        std::string text;
        std::string quoted;
    };
    // The limit is 100 characters, not bytes. After 99 letters "€" is the 100th and keeps its
    // three bytes; in the broken "\xE2\x82" the first byte is the 100th and the second is cut.
    const Case cases[] = {
        {"", ""},
        {std::string(100, '7'), std::string(100, '7')},
        {std::string(101, '7'), std::string(100, '7') + ellipsis},
        {hundredCyrillic, hundredCyrillic},
        // Two-byte letters: the cut falls after the 100th letter, never inside one.
        {hundredCyrillic + "щ", hundredCyrillic + ellipsis},
        {std::string(99, 'a') + "€日本", std::string(99, 'a') + "€" + ellipsis},
        // Bytes that are no UTF-8 count one each and are kept as they are.
        {std::string(150, '\x80'), std::string(100, '\x80') + ellipsis},
        {std::string(99, 'a') + "\xE2\x82", std::string(99, 'a') + "\xE2" + ellipsis},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedText(c.text), c.quoted) << c.text.size();
    }
}

TEST(IntText, ConversionErrorQuotesAHugeTextCut) {
    const std::string field = "<font size=7 color=red>" + std::string(1 << 20, 'W') + "</font>";
    try {
        toInt32(field);
        FAIL() << "no error";
    } catch (const ConversionError& e) {
        // The opening tag takes 23 characters, which leaves 77 of the 100 for the letters.
        EXPECT_EQ(std::string(e.what()),
                  "'<font size=7 color=red>" + std::string(77, 'W') + "…' is not a valid integer value");
        // Only the message is cut; the error still carries the whole text.
        EXPECT_EQ(e.text(), field);
    }
}
