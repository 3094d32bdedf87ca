#pragma once
// Amounts: the one rounding rule of the program. Amounts round half away from zero (四舍五入) on
// the decimal value the user sees, so that 0.125 becomes 0.13 although the binary double closest
// to 0.125 is exact and the one closest to 1.005 lies just below it. Every place that rounds an
// entered or stored amount goes through these functions; amounts reach SQL text through
// vantrel::db::sqlNumber (C locale).

#include <QString>

// The largest magnitude of an amount a user can type (larger entries are refused); a received
// package holds none larger either.
inline constexpr double kAmountLimit = 1e14;

// `value` rounded to `decimals` places (0 to 15), half away from zero, decided on the shortest
// decimal text that reads back as `value`. Infinite and NaN values come back unchanged; a result of
// zero is always +0.
double roundHalfAwayFromZero(double value, int decimals);

// An amount rounded to two decimals, the precision the statement tables keep.
inline double roundAmount(double value) { return roundHalfAwayFromZero(value, 2); }

// An amount rounded to two decimals as SQL number text (C locale, no thousands separators).
QString amountSqlText(double value);

// "round(a,2) <> round(b,2)": two SQL amounts compared after rounding to two decimals, so that binary
// sums never differ from their parts by noise.
QString roundedDiffers(const QString& a, const QString& b);
