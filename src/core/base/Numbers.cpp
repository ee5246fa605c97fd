/*
 * Reads, rounds, checks and writes numbers by their decimal digits wherever rounding or a limit
 * matters. A double is first printed by significantText with 15 significant digits, and
 * roundDecimalText applies the half-to-even rule to those digits; roundedText, toInt16 and Round2
 * all go through that pair. fitsWholeDigits checks plain decimal text digit by digit and also
 * tells moneyText what counts as a number. leftChars and charCount count code points, and
 * CNumericScope sets the thread's C numeric locale for its own lifetime.
 */
#include "base/Numbers.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace core {

// A number needs at least one digit around an optional point. An exponent counts only with a digit
// after it: "12.5kg" gives 12.5, "3e" gives 3, and "abc" gives 0.
double leadingNumber(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n && (bytes[i] == ' ' || bytes[i] == '\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (bytes[i] == '+' || bytes[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && bytes[i] >= '0' && bytes[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && bytes[i] == '.') {
        ++i;
        while (i < n && bytes[i] >= '0' && bytes[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    qsizetype end = i;
    if (i < n && (bytes[i] == 'e' || bytes[i] == 'E')) {
        qsizetype j = i + 1;
        if (j < n && (bytes[j] == '+' || bytes[j] == '-'))
            ++j;
        if (j < n && bytes[j] >= '0' && bytes[j] <= '9') {
            while (j < n && bytes[j] >= '0' && bytes[j] <= '9')
                ++j;
            end = j;
        }
    }
    return decimalValue(
        std::string_view(bytes.constData() + start, static_cast<std::size_t>(end - start)));
}

std::optional<double> wholeNumber(const QString& text) {
    // "1,000" is no number here: the leading-number reading would take it as 1.
    static const QLocale c = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    // Blanks around the text are trimmed. Any other stray character fails it, and an infinite or
    // NaN result gives nothing.
    const double value = c.toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double decimalValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    // from_chars takes no plus sign; a second sign after it is no number.
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (i < text.size() && text[i] == '-')
            return 0;
    }
    double value = 0;
    // from_chars skips no blanks and takes no '+', which the steps above handle. Text out of
    // range, such as "1e400", reads as 0.
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

std::optional<short> toInt16(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    bool ok = false;
    // Rounding goes through decimal text, so halves follow the rule: 2.5 gives 2, and 32767.5
    // gives "32768" and is refused. A value too large for an int fails toInt.
    const int rounded = roundedText(value, 0).toInt(&ok);
    if (!ok || rounded < -32768 || rounded > 32767)
        return std::nullopt;
    return static_cast<short>(rounded);
}

int toInt32(double value) {
    if (!std::isfinite(value))
        return 0;
    // nearbyint in the default rounding mode sends halves to even. Both int limits are exact
    // doubles, so the clamp keeps the cast in range: 3e9 becomes 2147483647.
    const double rounded = std::nearbyint(value);
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(rounded, low, high));
}

namespace {

template <typename T> QString shortestFixed(T value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // In fixed form with no precision, to_chars writes the shortest digits that read back as the
    // value.
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace

QString numberText(double value) {
    return shortestFixed(value);
}

namespace {

// The program's one rounding rule, on the digits of decimal text so no binary noise decides a
// half: to the nearest, an exact half to the even last digit (0.375 -> 0.38, 0.125 -> 0.12,
// 2.5 -> 2, 3.5 -> 4).
QString roundDecimalText(const QString& decimalText, int decimals) {
    QString text = decimalText.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // An empty whole part, as in ".5", becomes "0". This also keeps digits non-empty for the
    // odd-digit test below.
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    // Holds every fraction digit past the kept places. Only its first digit, and whether all the
    // rest are zeros, affect the result.
    const QString dropped = fraction.mid(decimals);
    fraction = fraction.left(decimals);
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    // Carry the rounding through the digits of whole and fraction together.
    QString digits = whole + fraction;
    bool roundUp = !dropped.isEmpty() && dropped[0] >= QLatin1Char('5');
    if (roundUp) {
        // An exact half goes up only when the last kept digit is odd. "0.125" keeps "012" and
        // stays 0.12, "0.375" keeps "037" and becomes 0.38, and "2.5" at no places keeps "2" and
        // stays 2.
        const bool exactHalf = dropped[0] == QLatin1Char('5') &&
                               dropped.mid(1).count(QLatin1Char('0')) == dropped.size() - 1;
        const bool lastIsOdd = (digits.back().unicode() - '0') % 2 == 1;
        if (exactHalf && !lastIsOdd)
            roundUp = false;
    }
    if (roundUp) {
        // Nines turn to zeros until some digit can be raised, and a 1 is prepended when all were
        // nines: "9.995" at two places goes from "999" to "1000" and gives "10".
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    whole = digits.left(digits.size() - decimals);
    fraction = digits.right(decimals);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString result = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    // A result of zero drops its sign, so "-0.001" gives "0".
    if (negative && result != QLatin1String("0"))
        result.prepend(QLatin1Char('-'));
    return result;
}

// The value's decimal digits up to the 15 significant ones a double holds faithfully: 2.675
// reads as 2.675 and 987654321.09 as 987654321.09, not as their binary neighbours.
QString significantText(double value) {
    // The whole digits are counted against exact powers of ten: log10 of 9999999999999.99 rounds
    // to 13, which would keep one decimal too few and round the amount up to 1e13.
    const double size = std::fabs(value);
    int wholeDigits = 0;
    // Counts the digits before the point against exact powers of ten, at most 15. 2.675 has one,
    // so it is printed with 14 decimals as "2.67500000000000" and rounds to 2.68; a value below 1
    // gets 15 decimals.
    for (double power = 1; wholeDigits < 15 && size >= power; power *= 10)
        ++wholeDigits;
    return QString::number(value, 'f', 15 - wholeDigits);
}

} // namespace

QString roundedText(const QString& decimalText, int decimals) {
    return roundDecimalText(decimalText, decimals);
}

QString roundedText(double value, int decimals) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return roundedText(significantText(value), decimals);
}

QString moneyText(const QString& decimalText) {
    constexpr qsizetype kMoneyDecimals = 2;
    const QString text = decimalText.trimmed();
    // With no practical digit limit, this only tests for plain decimal text: an optional sign,
    // digits and at most one point.
    if (!fitsWholeDigits(text, std::numeric_limits<int>::max()))
        return decimalText;
    qsizetype point = text.indexOf(QLatin1Char('.'));
    QString shown = point < 0 ? text + QLatin1Char('.') : text;
    point = shown.indexOf(QLatin1Char('.'));
    // Zeros past the cents say nothing; missing cents are written out.
    while (shown.size() - point - 1 > kMoneyDecimals && shown.endsWith(QLatin1Char('0')))
        shown.chop(1);
    while (shown.size() - point - 1 < kMoneyDecimals)
        shown += QLatin1Char('0');
    // A missing whole digit is written out: ".5" becomes "0.50" and "-.5" becomes "-0.50".
    if (point == 0 || (point == 1 && !shown.at(0).isDigit()))
        shown.insert(point, QLatin1Char('0'));
    return shown;
}

double Round2(double value) {
    if (!std::isfinite(value))
        return 0;
    return roundDecimalText(significantText(value), 2).toDouble();
}

bool fitsMoney(double value) {
    return std::isfinite(value) && std::fabs(value) < 1e13;
}

bool fitsWholeDigits(const QString& decimalText, int wholeDigits) {
    QStringView text = QStringView(decimalText).trimmed();
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QStringView whole = point < 0 ? text : text.left(point);
    const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    const auto digitsOnly = [](QStringView part) {
        return std::all_of(part.begin(), part.end(),
                           [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    };
    // Any character other than a digit, such as a second point or an exponent, fails here.
    if (!digitsOnly(whole) || !digitsOnly(fraction))
        return false;
    while (!whole.isEmpty() && whole.front() == QLatin1Char('0'))
        whole = whole.mid(1);
    return whole.size() <= wholeDigits;
}

bool fitsMoneyText(const QString& decimalText) {
    return fitsWholeDigits(decimalText, kMoneyWholeDigits);
}

// ---------------------------------------------------------------- texts

QString leftChars(const QString& text, qsizetype count) {
    qsizetype units = 0;
    // A high surrogate followed by a low one is one character in two UTF-16 units. Any other unit,
    // a lone surrogate included, counts as one.
    for (qsizetype chars = 0; chars < count && units < text.size(); ++chars) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() &&
                          text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

qsizetype charCount(const QString& text) {
    return text.toUcs4().size();
}

// ---------------------------------------------------------------- C numbers for a scope

CNumericScope::CNumericScope() {
    // Only the numeric category changes; text handling stays as the process has it.
    const locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (!current)
        return;
    // newlocale builds on `current` and takes it over on success, so only the failure path frees
    // it. A null m_numeric then tells the destructor there is nothing to undo.
    m_numeric = newlocale(LC_NUMERIC_MASK, "C", current);
    if (!m_numeric) {
        freelocale(current);
        return;
    }
    m_previous = uselocale(m_numeric);
}

CNumericScope::~CNumericScope() {
    if (!m_numeric)
        return;
    // The previous locale is restored first, because a locale the thread still uses may not be
    // freed.
    uselocale(m_previous);
    freelocale(m_numeric);
}

} // namespace core
