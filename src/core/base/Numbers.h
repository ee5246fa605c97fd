#pragma once

#include <QString>

#include <locale.h>

#include <optional>
#include <string_view>

// Numbers as the program reads, rounds and writes them. Decimals always take a point: the
// workstation's locale, which QApplication hands to the C library, never changes how a typed,
// stored, sorted or exported number reads.
namespace core {

// ---------------------------------------------------------------- reading

// The leading number of a text (blanks, sign, digits, point, exponent); 0 when there is none.
double leadingNumber(const QString& text);
// The whole text as a number; nothing when any part of it is not (such as "5/3").
std::optional<double> wholeNumber(const QString& text);
// The number at the start of `text` as the server writes DECIMAL values ("-12.50"); leading
// blanks and a plus sign are passed over. 0 when there is none or it is out of range.
double decimalValue(std::string_view text);

// ---------------------------------------------------------------- rounding
//
// One rule rounds every number of the program, on its decimal digits: to the nearest, an exact
// half to the even last digit. 0.375 -> 0.38, 0.125 -> 0.12, 1.005 -> 1, 2.5 -> 2, 3.5 -> 4.
// base/Money.h and base/Quantity.h hold the amounts and quantities of the ledger exactly.

// Nearest 16-bit value by the rule; nothing outside -32768..32767.
std::optional<short> toInt16(double value);
// Nearest 32-bit value, exact halves to the even one (clamped).
int toInt32(double value);
// Two decimals by the rule. Decided on the value's decimal digits (15 significant), so amounts of
// any size keep their cents.
double Round2(double value);
// Whether a value fits a DECIMAL(18,2) money column (and leaves room for sums): below 1e13.
bool fitsMoney(double value);
// Whole digits a money amount may have: the fitsMoney limit of 1e13.
inline constexpr int kMoneyWholeDigits = 13;
// Whether decimal text as roundedText writes it ("-12.5") has at most `wholeDigits` digits before
// the point, that is, stays below 10^wholeDigits. Decided on the digits, never through a double:
// 9999999999999.99 has 13 and 10000000000000 has 14. Text that is no plain decimal does not fit.
bool fitsWholeDigits(const QString& decimalText, int wholeDigits);
// fitsWholeDigits with the money limit: the amount as it will be written fits the money columns.
bool fitsMoneyText(const QString& decimalText);

// ---------------------------------------------------------------- writing

// Shortest text that reads back as the same value, never in exponent form.
QString numberText(double value);
// Rounded to `decimals` places by the rule, trailing zeros dropped ("4.500000" -> "4.5"). Works
// on the decimal digits, so a value such as 2.675 rounds as written.
QString roundedText(const QString& decimalText, int decimals = 2);
QString roundedText(double value, int decimals = 2);
// An amount of money as the clerk reads it: at least two decimals, more only where the amount
// has them ("33.3" -> "33.30", "5" -> "5.00", "0.1250" -> "0.125"). Text that is no plain decimal
// (empty, "abc") comes back as it was.
QString moneyText(const QString& decimalText);

// ---------------------------------------------------------------- texts

// The first `count` characters (code points, as a utf8mb4 column counts them) of `text`; a
// character outside the basic plane is never cut in two.
QString leftChars(const QString& text, qsizetype count);
// The number of characters (code points) of `text`.
qsizetype charCount(const QString& text);

// For its lifetime, the C library of the calling thread reads and writes numbers with a point,
// whatever the process locale: for libraries that print numbers with printf (the spreadsheet
// writer would otherwise write "12,5" and a file no spreadsheet reads as numbers).
class CNumericScope final {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    locale_t m_numeric = nullptr;
    locale_t m_previous = nullptr;
};

} // namespace core
