/*
 * Builds the windows' fonts from ordered lists of families, each tried in turn until one is
 * installed.
 */
#include "fonts.h"

#include <QStringList>

namespace fonts {
namespace {

// The size is set in pixels, not points, so the screen's resolution does not change the height and
// text keeps to its designed place.
QFont pixelFont(const QStringList& families, int pixels, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace

QFont arial(int pixels, bool bold) {
    return pixelFont({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica"),
                      QStringLiteral("DejaVu Sans")},
                     pixels, bold);
}

QFont timesNewRoman(int pixels, bool bold) {
    return pixelFont({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("DejaVu Serif")},
                     pixels, bold);
}

QFont windowFont() {
    return pixelFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")},
                     11, false);
}

// The two narrow faces come first; the last is of normal width, so text set in it takes more room.
QFont narrow(int pixels) {
    return pixelFont({QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow"),
                      QStringLiteral("DejaVu Sans")},
                     pixels, false);
}

}  // namespace fonts
