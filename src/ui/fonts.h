#pragma once

#include <QFont>

// The windows are designed in Windows faces with character heights in
// pixels. Where a face is missing, the nearest face of the same build takes
// its place at the same height, never whatever the platform's default is.
namespace fonts {

QFont arial(int pixels, bool bold = true);
QFont timesNewRoman(int pixels, bool bold = true);
// The windows' own font, MS Sans Serif of 11 pixels.
QFont windowFont();
// A narrow sans-serif face of the given height, for columns too tight for the window's font.
QFont narrow(int pixels);

}  // namespace fonts
