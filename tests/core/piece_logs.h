#pragma once

// Logs whose lines, line ends, marks and errors, cut into pieces of every
// size, fall on every edge a piece can have: for the readers that read a log
// in pieces on several threads.

#include "errors.h"
#include "line_buffer.h"

#include <cstddef>
#include <string>

namespace kl::test {

struct Log {
    const char* what;
    std::string bytes;
    std::size_t longestLine = kLongestLine;
};

inline const std::string kBom = "\xEF\xBB\xBF";
// 41 bytes before its line end: one over a bound of 40.
inline const std::string kTooLong = "Щука:5:" + std::string(34, 'x');
// 40 bytes: just within it.
inline const std::string kLongest = "Щука:5:" + std::string(33, 'x');

inline const Log kLogs[] = {
    {"plain lines of every shape",
     "Щука:700:a:b:c:d:e:f\nЁрш:1:x\n:3::::::\nЩука:900:a:b:c:d:e:f:g:h\nОкунь:0042:Живец:Волга:Турбаза:01.02.2020:05-30:120\n"},
    {"records of the same weight in several places",
     "Щука:900:первая:b:c:d:e:f\nОкунь:5:a\nЩука:900:вторая:b:c:d:e:f\nОкунь:5:b\nЩука:900:третья\nОкунь:7:c\n"
     "Щука:100:x\nОкунь:7:d\n"},
    {"CR LF line ends, a CR alone inside a line", "Щука:700:a\r\nЁрш:1:b\rc\r\nОкунь:3:d\r\nЩука:8:e\r\n"},
    {"a byte-order mark at the start, and one at a later line's start as its text",
     kBom + "Щука:700:a\n" + kBom + "Щука:800:b\nОкунь:2:c\n"},
    {"only a byte-order mark", kBom},
    {"a byte-order mark cut short", "\xEF\xBB"},
    {"an unended last line", "Щука:700:a\nОкунь:3:b\nЁрш:9:последняя"},
    {"an unended last line after CR LF", "Щука:700:a\r\nОкунь:3:b\r\nЁрш:9:c\r"},
    {"an empty log", ""},
    {"a log of one line end", "\n"},
    {"a bad weight in the middle, another after it",
     "Щука:700:a\nОкунь:3:b\nЁрш:12 :c\nЩука:9:d\nОкунь:x:e\nЩука:1:f\n"},
    {"a bad weight in the first line", "Щука::a\nОкунь:3:b\n"},
    {"a bad weight in the unended last line", "Щука:700:a\nОкунь:3:b\nЁрш:2147483648"},
    {"a line that is no UTF-8, then a bad weight", "Щука:700:a\nОк\xFF:3:b\nЁрш:x:c\nЩука:1:d\n"},
    {"a bad weight, then a line that is no UTF-8", "Щука:700:a\nОкунь:-:b\nЁ\xC3:3:c\nЩука:1:d\n"},
    {"a line at the bound, lines around it", "Щука:700:a\n" + kLongest + "\nОкунь:3:b\n" + kLongest, 40},
    {"a line over the bound, then a bad weight", "Щука:700:a\nОкунь:3:b\n" + kTooLong + "\nЁрш:x:c\n", 40},
    {"a bad weight, then a line over the bound", "Щука:700:a\nЁрш:x:c\n" + kTooLong + "\nОкунь:3:b\n", 40},
    {"a line over the bound with CR LF", "Щука:700:a\r\n" + kLongest + "\r\nОкунь:3:b\r\n", 40},
    {"an unended last line over the bound", "Щука:700:a\nОкунь:3:b\n" + kTooLong, 40},
    {"a line far over the bound, across many pieces",
     "Щука:700:a\nОкунь:3:b\n" + kTooLong + kTooLong + kTooLong + "\nЁрш:x:c\n", 40},
    {"empty lines, the first of them a bad weight", "Щука:700:a\n\n\nОкунь:3:b\n"},
};


// The kind and message of the error body stops with, or nothing when it
// reads the whole log.
template <class Body>
std::string errorOf(Body&& body) {
    try {
        body();
    } catch (const ConversionError& e) {
        return "conversion: " + e.message();
    } catch (const LineTooLong& e) {
        return "too long: " + e.message();
    } catch (const CannotOpenFile& e) {
        return "cannot open: " + e.message();
    }
    return {};
}

}  // namespace kl::test
