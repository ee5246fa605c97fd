#pragma once

#include "base/Quantity.h"

#include <QString>

#include <compare>
#include <optional>

namespace core {

// An exact decimal amount: a whole number of units of 10^-decimals, with 0 to 6 decimals (the
// money columns keep 2, ori_price 4, ori_bz_rate 6). It is read from and written as plain decimal
// text with a point, and bound as that text, so no binary value stands between a box or the
// server's reply and a column. Rounding follows the one rule of base/Numbers.h.
class Money {
public:
    static constexpr int kMaxDecimals = 6;
    // Whole digits of an amount the money columns take (and sums of it still fit): below 1e13.
    static constexpr int kWholeDigits = 13;

    Money() = default;
    // Plain decimal text ("-12.50", "0.666667", "+3"), rounded to `decimals`; nothing for text
    // that is no plain decimal or too large to count exactly.
    static std::optional<Money> parse(const QString& text, int decimals = 2);
    // A value of the boxes' arithmetic, taken on its 15 significant digits (2.675 is 2.675, not
    // its binary neighbour), then rounded to `decimals`.
    static std::optional<Money> fromDouble(double value, int decimals = 2);

    int decimals() const { return m_decimals; }
    bool isZero() const { return m_units == 0; }
    bool isPositive() const { return m_units > 0; }
    // The same amount rounded to `decimals` (more decimals keep the value exactly).
    std::optional<Money> rounded(int decimals) const;
    // `quantity` times this amount, exactly; nothing when it is too large to count.
    std::optional<Money> times(Quantity quantity) const;
    // This amount plus `other`, exactly, with the larger number of decimals of the two; nothing
    // when the sum is too large to count.
    std::optional<Money> plus(const Money& other) const;
    // This amount divided by `divisor`, rounded to `decimals`; nothing for a divisor of 0 or a
    // quotient too large to count.
    std::optional<Money> dividedBy(const Money& divisor, int decimals) const;
    // At most `wholeDigits` digits before the point.
    bool fitsWholeDigits(int wholeDigits) const;
    // Fits the money columns and the money limit of 1e13.
    bool fitsMoney() const { return fitsWholeDigits(kWholeDigits); }
    // "#.##": no trailing zeros, no point for a whole amount ("-12.5", "3", "0").
    QString text() const;
    // At least two decimals, as money is shown ("-12.50", "3.00", "0.6667").
    QString moneyText() const;

    bool operator==(const Money& other) const { return text() == other.text(); }

private:
    Money(long long units, int decimals)
        : m_units(units)
        , m_decimals(decimals) {}

    long long m_units = 0;
    int m_decimals = 2;
};

} // namespace core
