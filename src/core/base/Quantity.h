#pragma once

#include <QString>

#include <compare>
#include <optional>

namespace core {

// A quantity as the ledger stores it (min_qty): whole units within -32768..32767, the range every
// balance of a part keeps as well. Made only through the checks below, so a Quantity always fits.
class Quantity {
public:
    static constexpr int kLowest = -32768;
    static constexpr int kHighest = 32767;

    constexpr Quantity() = default;
    // `units` when it lies in the range; nothing outside it.
    static std::optional<Quantity> of(long long units);
    // The nearest whole number by the rounding rule of base/Numbers.h (2.5 is 2, 3.5 is 4);
    // nothing outside the range or for a value that is no number.
    static std::optional<Quantity> nearest(double value);
    // A box's text read as a whole (wholeNumber: "5/3" and "1,000" are no number), then `nearest`.
    static std::optional<Quantity> parse(const QString& text);

    constexpr int units() const { return m_units; }
    QString text() const { return QString::number(m_units); }
    constexpr auto operator<=>(const Quantity&) const = default;

private:
    constexpr explicit Quantity(short units)
        : m_units(units) {}

    short m_units = 0;
};

} // namespace core
