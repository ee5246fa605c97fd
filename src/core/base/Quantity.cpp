/*
 * Makes a Quantity only after a check: `of` tests a whole count against kLowest..kHighest,
 * `nearest` converts a double through toInt16, and `parse` reads text with wholeNumber before
 * handing it to `nearest`.
 */
#include "base/Quantity.h"

#include "base/Numbers.h"

namespace core {

std::optional<Quantity> Quantity::of(long long units) {
    if (units < kLowest || units > kHighest)
        return std::nullopt;
    // The range check above keeps `units` within short, so the cast loses nothing.
    return Quantity(static_cast<short>(units));
}

std::optional<Quantity> Quantity::nearest(double value) {
    const std::optional<short> units = toInt16(value);
    if (!units)
        return std::nullopt;
    return Quantity(*units);
}

std::optional<Quantity> Quantity::parse(const QString& text) {
    const std::optional<double> number = wholeNumber(text);
    if (!number)
        return std::nullopt;
    return nearest(*number);
}

} // namespace core
