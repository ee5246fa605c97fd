/*
 * Fixes the text layer of a PDF that Qt wrote, so that characters drawn with a font that uses one
 * glyph for a CJK radical and an ideograph copy out as the ideograph. ideographsForRadicals asks
 * the font which radical code points share a glyph with an ideograph. RepairTextLayer caches that
 * map per family list, finds each Identity-UCS CMap in the file, and passes every bfrange line to
 * repairLine, which rewrites matching destination codes in place.
 */
#include "report/PdfText.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>

namespace report {

namespace {

// The radical range spans the CJK Radicals Supplement and Kangxi Radicals blocks; the ideograph
// range is the CJK Unified Ideographs block.
constexpr char32_t kRadicalsFirst = 0x2E80;
constexpr char32_t kRadicalsLast = 0x2FDF;
constexpr char32_t kIdeographsFirst = 0x4E00;
constexpr char32_t kIdeographsLast = 0x9FFF;

// Radical -> ideograph drawn with the same glyph in this font.
QHash<uint, uint> ideographsForRadicals(const QFont& font) {
    QHash<uint, uint> result;
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return result;
    QString ideographs;
    // Each code is one UTF-16 unit, so entry i of the glyph list belongs to code first + i.
    for (char32_t c = kIdeographsFirst; c <= kIdeographsLast; ++c)
        ideographs.append(QChar(static_cast<char16_t>(c)));
    const QList<quint32> ideographGlyphs = raw.glyphIndexesForString(ideographs);
    QHash<quint32, uint> byGlyph;
    for (qsizetype i = 0; i < ideographGlyphs.size(); ++i) {
        // Glyph 0 is the missing glyph; when several ideographs share a glyph, the lowest code
        // keeps it.
        if (ideographGlyphs[i] != 0 && !byGlyph.contains(ideographGlyphs[i]))
            byGlyph.insert(ideographGlyphs[i], static_cast<uint>(kIdeographsFirst + i));
    }
    QString radicals;
    for (char32_t c = kRadicalsFirst; c <= kRadicalsLast; ++c)
        radicals.append(QChar(static_cast<char16_t>(c)));
    const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
    for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
        const auto found = byGlyph.constFind(radicalGlyphs[i]);
        if (radicalGlyphs[i] != 0 && found != byGlyph.constEnd())
            result.insert(static_cast<uint>(kRadicalsFirst + i), found.value());
    }
    return result;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Rewrites the destination codes of one "<src> <src> dest" line of a bfrange section.
void repairLine(char* line, qsizetype length, const QHash<uint, uint>& replacements) {
    // Tokens 1 and 2 are the source codes; tokens from 3 on are destinations.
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
        // An unclosed or non-hex token ends the work on this line.
        if (end >= length || line[end] != '>')
            return;
        const QByteArray hex(line + i + 1, end - i - 1);
        ++token;
        if (token == 1)
            firstSource = hex;
        // "<0005> <0005> <xxxx>" maps one code and may be rewritten; "<0005> <0007> <xxxx>" is
        // linear and is left alone unless it is in array form.
        if (token == 2)
            linear = hex != firstSource;
        // A linear range continues from its first code: changing that code would move the rest.
        if (token >= 3 && hex.size() == 4 && (array || !linear)) {
            const uint code = hex.toUInt(nullptr, 16);
            const auto found = replacements.constFind(code);
            if (found != replacements.constEnd()) {
                // Four uppercase hex digits overwrite the old four in place, so no byte in the
                // file moves.
                const QByteArray repaired =
                    QByteArray::number(found.value(), 16).toUpper().rightJustified(4, '0');
                std::copy(repaired.begin(), repaired.end(), line + i + 1);
            }
        }
        i = end;
    }
}

} // namespace

void RepairTextLayer(QByteArray& pdf, const QFont& font) {
    // Built once per family list, because scanning both blocks through the font is costly.
    static QHash<QString, QHash<uint, uint>> cache;
    const QString key = font.families().join(u',');
    auto cached = cache.find(key);
    if (cached == cache.end())
        cached = cache.insert(key, ideographsForRadicals(font));
    const QHash<uint, uint>& replacements = cached.value();
    // A font with no shared glyphs leaves the PDF untouched.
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
            // Skips past "beginbfrange\n", which is 13 bytes.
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
