#include "base/Money.h"

#include "base/Numbers.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

long long powerOfTen(int exponent) {
    long long power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

} // namespace

std::optional<Money> Money::parse(const QString& text, int decimals) {
    if (decimals < 0 || decimals > kMaxDecimals)
        return std::nullopt;
    // fitsWholeDigits with no limit to speak of tells plain decimal text from anything else.
    if (!core::fitsWholeDigits(text, 1000))
        return std::nullopt;
    QString rounded = roundedText(text, decimals);
    const bool negative = rounded.startsWith(QLatin1Char('-'));
    if (negative)
        rounded.remove(0, 1);
    const qsizetype point = rounded.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? rounded : rounded.left(point);
    const QString fraction = point < 0 ? QString() : rounded.mid(point + 1);
    // Beyond 18 digits a long long no longer holds every value.
    const QString digits = whole + fraction.leftJustified(decimals, QLatin1Char('0'));
    if (digits.size() > 18)
        return std::nullopt;
    bool ok = false;
    const long long units = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Money(negative ? -units : units, decimals);
}

std::optional<Money> Money::fromDouble(double value, int decimals) {
    if (!std::isfinite(value))
        return std::nullopt;
    return parse(roundedText(value, decimals), decimals);
}

std::optional<Money> Money::rounded(int decimals) const {
    return parse(text(), decimals);
}

std::optional<Money> Money::times(Quantity quantity) const {
    long long units = 0;
    if (__builtin_mul_overflow(m_units, static_cast<long long>(quantity.units()), &units))
        return std::nullopt;
    return Money(units, m_decimals);
}

std::optional<Money> Money::plus(const Money& other) const {
    const int decimals = std::max(m_decimals, other.m_decimals);
    long long mine = 0;
    long long theirs = 0;
    long long sum = 0;
    if (__builtin_mul_overflow(m_units, powerOfTen(decimals - m_decimals), &mine) ||
        __builtin_mul_overflow(other.m_units, powerOfTen(decimals - other.m_decimals), &theirs) ||
        __builtin_add_overflow(mine, theirs, &sum))
        return std::nullopt;
    return Money(sum, decimals);
}

std::optional<Money> Money::dividedBy(const Money& divisor, int decimals) const {
    if (divisor.m_units == 0 || decimals < 0 || decimals > kMaxDecimals)
        return std::nullopt;
    // (a / 10^da) / (b / 10^db) in units of 10^-decimals is a * 10^(db + decimals) / (b * 10^da);
    // both sides stay far inside 128 bits (18 digits times at most 10^12).
    __int128 numerator = static_cast<__int128>(m_units) * powerOfTen(divisor.m_decimals + decimals);
    __int128 denominator = static_cast<__int128>(divisor.m_units) * powerOfTen(m_decimals);
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 quotient = numerator / denominator;
    const __int128 rest = numerator % denominator;
    // The one rounding rule: to the nearest, an exact half to the even unit.
    const __int128 twiceRest = rest < 0 ? -2 * rest : 2 * rest;
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        quotient += rest < 0 ? -1 : 1;
    constexpr __int128 kMost = 999999999999999999LL; // 18 digits, as parse allows
    if (quotient > kMost || quotient < -kMost)
        return std::nullopt;
    return Money(static_cast<long long>(quotient), decimals);
}

bool Money::fitsWholeDigits(int wholeDigits) const {
    return core::fitsWholeDigits(text(), wholeDigits);
}

QString Money::text() const {
    const long long scale = powerOfTen(m_decimals);
    // The magnitude as unsigned: the lowest long long has no positive counterpart.
    const unsigned long long size =
        m_units < 0 ? 0ULL - static_cast<unsigned long long>(m_units) : m_units;
    QString text = QString::number(size / scale);
    if (const unsigned long long rest = size % scale; rest != 0) {
        QString fraction = QString::number(rest).rightJustified(m_decimals, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    return m_units < 0 ? QLatin1Char('-') + text : text;
}

QString Money::moneyText() const {
    return core::moneyText(text());
}

} // namespace core
