#include "text_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kl::TextDictionary;

namespace {

// Texts that differ only where the word reads are most likely to slip: in
// the last byte, in a byte that two overlapping words both read, by length
// alone, by bytes a C string would stop at, and only in the middle, past
// the bytes a quick hash reads at either end.
const std::vector<std::string> kNames = {
    "",
    "a",
    "ab",
    "abc",
    "abcd",
    "abce",
    "abcdefg",
    "abcdefh",
    "abcdefgh",
    "abcdefgi",
    "abcdefghi",
    "abcdefghj",
    "bbcdefghi",
    "Щука",
    "Щука ",
    "\xEF\xBB\xBFЩука",
    std::string("a\0b", 3),
    std::string("a\0c", 3),
    std::string(16, 'x'),
    std::string(17, 'x'),
    "abcdefgh1abcdefgh",
    "abcdefgh2abcdefgh",
    "Жерех Жерех Жерех",
    "Жерех-Жерех Жерех",
    std::string(127, 'y'),
    std::string(TextDictionary::kMaxLength, 'z'),
};

}  // namespace

TEST(TextDictionary, GivesBackEveryTextExactlyUnderOneNumber) {
    TextDictionary names;
    std::vector<std::uint16_t> ids;
    for (const std::string& name : kNames) {
        const auto id = names.intern(name);
        ASSERT_TRUE(id.has_value()) << name;
        ids.push_back(*id);
    }
    EXPECT_EQ(names.size(), kNames.size());
    // Asked again in another order, each text finds its own number.
    for (std::size_t i = kNames.size(); i-- > 0;) {
        EXPECT_EQ(names.intern(kNames[i]), ids[i]) << i;
        EXPECT_EQ(names.text(ids[i]), kNames[i]) << i;
    }
    EXPECT_EQ(names.size(), kNames.size());
}

TEST(TextDictionary, TooLongATextIsLeftToItsRows) {
    TextDictionary names;
    EXPECT_FALSE(names.intern(std::string(TextDictionary::kMaxLength + 1, 'z')).has_value());
    EXPECT_EQ(names.size(), 0u);
}

TEST(TextDictionary, AFullDictionaryKeepsEveryTextItHolds) {
    TextDictionary names;
    auto nameOf = [](std::size_t i) { return "name " + std::to_string(i * 7919); };
    for (std::size_t i = 0; i < TextDictionary::kMaxEntries; ++i) {
        const auto id = names.intern(nameOf(i));
        ASSERT_TRUE(id.has_value()) << i;
        ASSERT_EQ(*id, i);
    }
    EXPECT_FALSE(names.intern("one more").has_value());
    for (std::size_t i = 0; i < TextDictionary::kMaxEntries; ++i) {
        const auto id = static_cast<std::uint16_t>(i);
        ASSERT_EQ(names.text(id), nameOf(i)) << i;
        ASSERT_EQ(names.intern(nameOf(i)), id) << i;
    }
}
