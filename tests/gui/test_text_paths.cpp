// A path and the text a window shows of it give each other back, whatever
// letter a file name begins with.

#include "text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(TextPaths, APathAndItsTextGiveEachOtherBack) {
    // U+FEFF is a letter like any other in a file name, not a mark to drop.
    // The texts are made of their letters as they stand: Qt's decoders would
    // drop a leading U+FEFF on the way in.
    for (const std::u16string letters :
         {u"Fishlog.txt", u"\uFEFFFishlog.txt", u"\uFEFF", u"Петрович/\uFEFF", u"Журнал улова/Fishlog.txt"}) {
        const QString text(reinterpret_cast<const QChar*>(letters.data()), static_cast<qsizetype>(letters.size()));
        ASSERT_EQ(text.size(), static_cast<qsizetype>(letters.size()));
        const std::filesystem::path path = kl::qt::toPath(text);
        EXPECT_EQ(kl::qt::fromPath(path), text) << text.toStdString();
        EXPECT_EQ(kl::qt::toPath(kl::qt::fromPath(path)), path) << text.toStdString();
    }
}
