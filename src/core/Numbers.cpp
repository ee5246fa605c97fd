/*
 * Reads numbers from text and writes them back with a point as the decimal mark, whatever the
 * process locale, and rounds them to whole numbers or to decimal places. Val finds where a leading
 * number ends and hands exactly that span to decimalValue, which converts it with std::from_chars.
 * RoundedText(double) first prints ten fixed decimals and then rounds that text digit by digit,
 * half up. CNumericScope switches only the calling thread's C numeric category to "C" while it
 * lives.
 */
#include "core/Numbers.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace core {

// Blanks, an optional sign, digits and at most one point must give at least one digit, so "-.5"
// reads as -0.5 and "." as 0. An exponent joins only with a digit after it: "3e" reads as 3,
// "3e2kg" as 300.
double Val(const QString& text) {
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

std::optional<double> WholeNumber(const QString& text) {
    // "1,000" is no number here: the leading-number reading would take it as 1.
    static const QLocale c = [] {
        QLocale locale = QLocale::c();
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    bool ok = false;
    // Surrounding blanks are trimmed. Any other stray character fails the whole text, and an
    // infinite or NaN result gives nothing.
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
    // from_chars skips no blanks and takes no '+', hence the steps above. Text out of range, such
    // as "1e400", reads as 0.
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

std::optional<short> ToInt16(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // In the default rounding mode, halves go to the even neighbour: 32767.5 becomes 32768 and is
    // refused, while -32768.5 becomes -32768 and fits.
    const double rounded = std::nearbyint(value);
    if (rounded < -32768.0 || rounded > 32767.0)
        return std::nullopt;
    return static_cast<short>(rounded);
}

int ToInt32(double value) {
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(value);
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    // Both limits are exact doubles, so the cast stays in range: 3e9 becomes 2147483647.
    return static_cast<int>(std::clamp(rounded, low, high));
}

float Round2(double value) {
    // The value is narrowed to float before scaling, so the result has float precision: 1.234
    // scales to 123.4, rounds to 123 and returns 1.23.
    const float single = static_cast<float>(value);
    const float cents = std::nearbyint(single * 100.0f);
    return cents / 100.0f;
}

namespace {

template <typename T> QString shortestFixed(T value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // In fixed form with no precision, to_chars writes the shortest digits that read back as the
    // same value, never in exponent form.
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace

QString NumberText(float value) {
    return shortestFixed(value);
}
QString NumberText(double value) {
    return shortestFixed(value);
}

// Rounds half up on the digits: the first dropped digit decides alone, so "0.125" at two places
// gives "0.13" and "-2.5" at none gives "-3". An empty whole part becomes "0".
QString RoundedText(const QString& decimalText, int decimals) {
    QString text = decimalText.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const bool roundUp = fraction.size() > decimals && fraction[decimals] >= QLatin1Char('5');
    fraction = fraction.left(decimals);
    fraction = fraction.leftJustified(decimals, QLatin1Char('0'));
    // Carry the rounding through the digits of whole and fraction together.
    QString digits = whole + fraction;
    if (roundUp) {
        // Nines turn to zeros until some digit can be raised. "9.995" at two places runs "999" to
        // "000" and then prepends a 1, giving "10".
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
    // A result that rounded to zero drops its sign: "-0.001" gives "0".
    if (negative && result != QLatin1String("0"))
        result.prepend(QLatin1Char('-'));
    return result;
}

QString RoundedText(double value, int decimals) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Ten places first, so the binary noise of a value such as 2.675 does not decide the rounding.
    return RoundedText(QString::number(value, 'f', 10), decimals);
}

bool FitsMoney(double value) {
    return std::isfinite(value) && std::fabs(value) < 1e13;
}

// ---------------------------------------------------------------- C numbers for a scope

CNumericScope::CNumericScope() {
    // Only the numeric category changes; text handling stays as the process has it.
    const locale_t current = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (!current)
        return;
    // newlocale takes over `current` on success, so only the failure path frees it. On either
    // early return m_numeric stays null and the destructor does nothing.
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
    // The previous locale is put back before this one is freed, because a locale the thread still
    // uses may not be freed.
    uselocale(m_previous);
    freelocale(m_numeric);
}

} // namespace core
