// The line buffer alone: whole lines out of pieces of any size, the
// unfinished tail kept, growth up to what the longest line needs.

#include "line_buffer.h"

#include "errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace kl;

namespace {

// What a reader takes from the buffer when it hands every whole line on as
// soon as it is there.
struct Fed {
    std::vector<std::string> lines;  // each with its "\n"
    std::string tail;                // held after the last piece
    bool tooLong = false;
};

Fed feed(LineBuffer& buffer, const std::vector<std::string>& pieces) {
    Fed fed;
    try {
        for (const std::string& piece : pieces) {
            const std::span<char> room = buffer.room();
            EXPECT_LE(piece.size(), room.size());
            std::memcpy(room.data(), piece.data(), piece.size());
            buffer.filled(piece.size());
            const std::string_view lines = buffer.lines();
            for (std::string_view rest = lines; !rest.empty();) {
                const std::size_t end = rest.find('\n');
                EXPECT_NE(end, std::string_view::npos) << "a line handed out without its end";
                if (end == std::string_view::npos) break;
                fed.lines.emplace_back(rest.substr(0, end + 1));
                rest.remove_prefix(end + 1);
            }
            buffer.take(lines.size());
        }
    } catch (const LineTooLong& e) {
        EXPECT_EQ(e.longestLine(), 8u);
        fed.tooLong = true;
    }
    fed.tail = buffer.held();
    return fed;
}

// text cut into pieces of the given sizes, in turn, to its end.
std::vector<std::string> cut(const std::string& text, const std::vector<std::size_t>& sizes) {
    std::vector<std::string> pieces;
    for (std::size_t at = 0, turn = 0; at < text.size(); ++turn) {
        const std::size_t size = std::min(sizes[turn % sizes.size()], text.size() - at);
        pieces.push_back(text.substr(at, size));
        at += size;
    }
    return pieces;
}

}  // namespace

TEST(LineBuffer, HandsOutWholeLinesWhereverThePiecesEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
        std::vector<std::string> lines;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {"lines across piece boundaries", {"a", "b\nc", "d\n", "ef"}, {"ab\n", "cd\n"}, "ef"},
        {"several lines in one piece", {"a\nb\nc\n"}, {"a\n", "b\n", "c\n"}, ""},
        {"CR LF split between pieces", {"ab\r", "\ncd\r", "\n"}, {"ab\r\n", "cd\r\n"}, ""},
        {"a CR alone is no line end", {"ab\rcd\r"}, {}, "ab\rcd\r"},
        {"an unended last line", {"x\n", "yz"}, {"x\n"}, "yz"},
        {"empty pieces", {"", "a", "", "\n", "", "b", ""}, {"a\n"}, "b"},
        {"empty lines", {"\n\n", "\n"}, {"\n", "\n", "\n"}, ""},
        {"nothing at all", {"", ""}, {}, ""},
    };
    for (const Case& c : cases) {
        LineBuffer buffer(8, 8);
        const Fed fed = feed(buffer, c.pieces);
        EXPECT_FALSE(fed.tooLong) << c.name;
        EXPECT_EQ(fed.lines, c.lines) << c.name;
        EXPECT_EQ(fed.tail, c.tail) << c.name;
    }
}

TEST(LineBuffer, ALineOfTheCapPassesAndOneByteMoreDoesNot) {
    // The cap counts every byte before the "\n", a CR too. Each piece size
    // puts the line's start and end elsewhere against the pieces, and the
    // short lines around it give the buffer a partial line to move.
    struct Case {
        const char* name;
        std::string log;
        bool tooLong;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {"a line exactly at the cap", "ab\n12345678\ncd\n", false, ""},
        {"one byte over", "ab\n123456789\ncd\n", true, ""},
        {"at the cap with its CR", "ab\n1234567\r\ncd\n", false, ""},
        {"over the cap by its CR", "ab\n12345678\r\ncd\n", true, ""},
        {"an unended last line at the cap", "ab\n12345678", false, "12345678"},
        {"an unended last line one byte over", "ab\n123456789", true, ""},
        {"the first line over", "123456789\nab\n", true, ""},
        {"many caps long", "ab\n" + std::string(50, 'z') + "\n", true, ""},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::size_t>& sizes :
             std::vector<std::vector<std::size_t>>{{1}, {2}, {3, 1}, {4}, {9}, {0, 5}}) {
            SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << sizes.front());
            LineBuffer buffer(8, 9);
            const Fed fed = feed(buffer, cut(c.log, sizes));
            EXPECT_EQ(fed.tooLong, c.tooLong);
            if (c.tooLong) continue;
            std::string joined;
            for (const std::string& line : fed.lines) joined += line;
            EXPECT_EQ(joined + fed.tail, c.log);
            EXPECT_EQ(fed.tail, c.tail);
        }
    }
}

TEST(LineBuffer, GrowsForALongLineAndSaysSoAtTheFirstByteOverItsCap) {
    // Pieces of 8 into room for two at first: a line of the cap, given a
    // byte at a time, makes the buffer grow until it holds the whole line;
    // a longer one is refused at the byte that takes it past the cap, so
    // the buffer never holds more than the cap and a piece.
    constexpr std::size_t kCap = 1000;
    for (const std::size_t length : {kCap, kCap + 1}) {
        SCOPED_TRACE(length);
        LineBuffer buffer(kCap, 8);
        const std::string line = std::string(length, 'q') + "\n";
        std::vector<std::string> lines;
        std::size_t given = 0;
        try {
            for (const char c : line) {
                const std::span<char> room = buffer.room();
                ASSERT_EQ(room.size(), 8u);
                room[0] = c;
                buffer.filled(1);
                ++given;
                const std::string_view whole = buffer.lines();
                if (!whole.empty()) lines.emplace_back(whole);
                buffer.take(whole.size());
            }
        } catch (const LineTooLong& e) {
            EXPECT_EQ(e.longestLine(), kCap);
            EXPECT_EQ(length, kCap + 1);
            EXPECT_EQ(given, kCap + 1);
            continue;
        }
        EXPECT_EQ(lines, std::vector<std::string>{line});
        // The room it grew to serves the lines after it.
        const std::string more = "short\n";
        for (int i = 0; i < 1000; ++i) {
            const std::span<char> room = buffer.room();
            std::memcpy(room.data(), more.data(), more.size());
            buffer.filled(more.size());
            const std::string_view whole = buffer.lines();
            ASSERT_EQ(whole, more);
            buffer.take(whole.size());
        }
    }
}

TEST(LineBuffer, BytesNotTakenAreHandedOutAgain) {
    // A reader that takes a mark off the start, or only some of the lines,
    // finds the rest still there, and the cap still measures a line alone.
    LineBuffer buffer(8, 9);
    const std::span<char> room = buffer.room();
    const std::string start = "MKab\ncd\n1234";
    std::memcpy(room.data(), start.data(), start.size());
    buffer.filled(start.size());
    EXPECT_EQ(buffer.held(), start);
    buffer.take(2);
    EXPECT_EQ(buffer.lines(), "ab\ncd\n");
    buffer.take(3);
    EXPECT_EQ(buffer.held(), "cd\n1234");

    const std::string rest = "5678\n";
    for (char c : rest) {
        buffer.room()[0] = c;
        buffer.filled(1);
        const std::string_view whole = buffer.lines();
        if (c == '\n') {
            EXPECT_EQ(whole, "cd\n12345678\n");
        } else {
            EXPECT_EQ(whole, "cd\n");
        }
    }
}

TEST(LineBuffer, PiecesNeverExceedALoweredCap) {
    // A whole line inside one piece would go unmeasured, so a cap below the
    // piece size makes the pieces smaller.
    EXPECT_EQ(LineBuffer(4).room().size(), 5u);
    EXPECT_EQ(LineBuffer(8, 4).room().size(), 4u);
    EXPECT_EQ(LineBuffer().room().size(), kReadPiece);
}
