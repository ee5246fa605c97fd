#pragma once

namespace core {

// The product's name as windows, messages and files show it.
inline constexpr char kClientTitle[] = "KorvaneV5.0 Client";
// The short name some messages of the system are titled with.
inline constexpr char kShortTitle[] = "KorvaneV5.0";
inline constexpr char kVendorAddress[] = "https://www.korvane.example";

} // namespace core
