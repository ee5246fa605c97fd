#pragma once

#include <QByteArray>

class QFont;

namespace report {

// Qt's PDF writer gives each embedded glyph the lowest code point the font maps to it. CJK fonts
// share glyphs between radicals (U+2E80..U+2FDF) and the ideographs they look like, so the text
// layer reads "⻚" where "页" was printed and "⼊" for "入"; the blank is named as a tab. Both are
// wrong when text is copied, searched or extracted. This rewrites those entries of the ToUnicode
// maps to the printed character that shares the glyph in `font`, in place and at the same
// length, so no offset in the file moves.
void repairTextLayer(QByteArray& pdf, const QFont& font);

} // namespace report
