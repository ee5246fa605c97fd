#include "report/PdfText.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>

namespace report {

namespace {

// A range of code points that shares glyphs with a range of the characters actually printed.
struct SharedRange {
    char32_t first, last;               // what the writer names
    char32_t printedFirst, printedLast; // what was printed with the same glyph
};

constexpr SharedRange kSharedRanges[] = {
    // The blank is named as a tab, which viewers copy and search as a tab.
    {0x0000, 0x001F, 0x0020, 0x007E},
    // Radicals drawn with the glyph of the ideograph they look like.
    {0x2E80, 0x2FDF, 0x4E00, 0x9FFF},
};

QString codePoints(char32_t first, char32_t last) {
    QString text;
    for (char32_t c = first; c <= last; ++c)
        text.append(QChar(static_cast<char16_t>(c)));
    return text;
}

// Shared code point -> printed character drawn with the same glyph in this font.
QHash<uint, uint> printedForShared(const QFont& font) {
    QHash<uint, uint> result;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return result;
    for (const SharedRange& range : kSharedRanges) {
        const QList<quint32> printedGlyphs =
            raw.glyphIndexesForString(codePoints(range.printedFirst, range.printedLast));
        QHash<quint32, uint> byGlyph;
        for (qsizetype i = 0; i < printedGlyphs.size(); ++i) {
            if (printedGlyphs[i] != 0 && !byGlyph.contains(printedGlyphs[i]))
                byGlyph.insert(printedGlyphs[i], static_cast<uint>(range.printedFirst + i));
        }
        const QList<quint32> sharedGlyphs =
            raw.glyphIndexesForString(codePoints(range.first, range.last));
        for (qsizetype i = 0; i < sharedGlyphs.size(); ++i) {
            const auto found = byGlyph.constFind(sharedGlyphs[i]);
            if (sharedGlyphs[i] != 0 && found != byGlyph.constEnd())
                result.insert(static_cast<uint>(range.first + i), found.value());
        }
    }
    return result;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Rewrites the destination codes of one "<src> <src> dest" line of a bfrange section.
void repairLine(char* line, qsizetype length, const QHash<uint, uint>& replacements) {
    int token = 0;
    bool array = false;
    bool linear = false;
    QByteArray firstSource;
    for (qsizetype i = 0; i < length; ++i) {
        if (line[i] == '[')
            array = true;
        if (line[i] != '<')
            continue;
        qsizetype end = i + 1;
        while (end < length && isHex(line[end]))
            ++end;
        if (end >= length || line[end] != '>')
            return;
        const QByteArray hex(line + i + 1, end - i - 1);
        ++token;
        if (token == 1)
            firstSource = hex;
        if (token == 2)
            linear = hex != firstSource;
        // A linear range continues from its first code: changing that code would move the rest.
        if (token >= 3 && hex.size() == 4 && (array || !linear)) {
            const uint code = hex.toUInt(nullptr, 16);
            const auto found = replacements.constFind(code);
            if (found != replacements.constEnd()) {
                const QByteArray repaired =
                    QByteArray::number(found.value(), 16).toUpper().rightJustified(4, '0');
                std::copy(repaired.begin(), repaired.end(), line + i + 1);
            }
        }
        i = end;
    }
}

} // namespace

void repairTextLayer(QByteArray& pdf, const QFont& font) {
    static QHash<QString, QHash<uint, uint>> cache;
    const QString key = font.families().join(u',');
    auto cached = cache.find(key);
    if (cached == cache.end())
        cached = cache.insert(key, printedForShared(font));
    const QHash<uint, uint>& replacements = cached.value();
    if (replacements.isEmpty())
        return;

    // Only the text maps: the CMap dictionaries Qt writes for embedded fonts.
    qsizetype map = 0;
    while ((map = pdf.indexOf("/CMapName /Adobe-Identity-UCS def\n", map)) >= 0) {
        const qsizetype mapEnd = pdf.indexOf("endcmap\n", map);
        if (mapEnd < 0)
            return;
        qsizetype from = map;
        while ((from = pdf.indexOf("beginbfrange\n", from)) >= 0 && from < mapEnd) {
            from += 13;
            const qsizetype end = pdf.indexOf("endbfrange", from);
            if (end < 0 || end > mapEnd)
                return;
            for (qsizetype line = from; line < end;) {
                qsizetype stop = pdf.indexOf('\n', line);
                if (stop < 0 || stop > end)
                    stop = end;
                repairLine(pdf.data() + line, stop - line, replacements);
                line = stop + 1;
            }
            from = end;
        }
        map = mapEnd;
    }
}

} // namespace report
