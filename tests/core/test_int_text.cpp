#include "errors.h"
#include "int_text.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kl;

struct ConversionCase {
    const char* text;
    std::optional<std::int32_t> value;
};

TEST(IntText, StrictConversion) {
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
