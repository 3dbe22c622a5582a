#pragma once

#include "int_text.h"
#include "text_codec.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The core speaks UTF-8 and std::filesystem; the windows speak QString.
namespace kl::qt {

// Every character as the bytes hold it. QString::fromUtf8 drops a U+FEFF at
// the start, so a field "\uFEFFЩука" would look like the species it is not.
inline QString toQ(std::string_view utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// A log's text as a window shows it: cut as a message quotes it (its first
// kl::kMaxQuotedChars characters, then "…"), so a field of megabytes costs
// a repaint no more than a short one. Only the kept bytes are decoded; the
// data keeps the whole text.
inline QString shownText(std::string_view utf8) {
    const std::size_t kept = kl::quotedLength(utf8);
    QString text = toQ(utf8.substr(0, kept));
    if (kept < utf8.size()) text += QChar(0x2026);
    return text;
}

// A count or a weight as every window shows it: plain decimal digits, as the
// core writes its numbers, whatever the system's locale would group them by.
inline QString number(std::int64_t value) { return toQ(kl::intToText(value)); }

inline QStringList toQ(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) list.append(toQ(line));
    return list;
}

inline std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A path from its text and back: each system's own file converts it the
// way its file names are spelt (UTF-16 on Windows, UTF-8 elsewhere).
std::filesystem::path toPath(const QString& text);
QString fromPath(const std::filesystem::path& path);

}  // namespace kl::qt
