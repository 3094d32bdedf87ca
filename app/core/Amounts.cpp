#include "Amounts.h"

#include "Database.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

double roundHalfAwayFromZero(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return value == 0.0 ? 0.0 : value;
    decimals = decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals);

    // The usual amount has no digits behind the rounding place and comes back as it is. It is one
    // when the decimal k / 10^decimals nearest to it reads back as `value` (the division of two
    // exact doubles rounds correctly): its shortest text then has no more decimals either.
    static constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double scale = kScale[decimals];
    const double scaled = std::nearbyint(value * scale);
    if (std::fabs(scaled) < 0x1p52 && scaled / scale == value)
        return value;

    // The shortest text that reads back as `value`, in the form d.ddddde±x: this is the decimal
    // number the user typed or saw, not the binary approximation behind it.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string text(buf, res.ptr);
    const bool negative = text[0] == '-';
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < ePos; ++i)
        if (text[i] != '.')
            digits += text[i];
    const int exponent = std::stoi(text.substr(ePos + 1));

    // digits = d1 d2 ... dn means 0.d1d2...dn * 10^(exponent + 1); keep the digits in front of the
    // rounding place and look at the first one behind it.
    const int beforePoint = exponent + 1;
    const int keep = beforePoint + decimals;
    if (keep >= static_cast<int>(digits.size()))
        return value; // nothing behind the rounding place
    if (keep < 0)
        return 0.0;   // below half a unit of the last kept place
    std::int64_t mantissa = 0;
    for (int i = 0; i < keep; ++i)
        mantissa = mantissa * 10 + (digits[static_cast<std::size_t>(i)] - '0');
    if (digits[static_cast<std::size_t>(keep)] >= '5')
        ++mantissa;
    if (mantissa == 0)
        return 0.0;

    // mantissa / 10^decimals, converted from its exact decimal text so that it is the double
    // closest to the rounded decimal value.
    char out[64];
    const int n = std::snprintf(out, sizeof out, "%s%llde-%d", negative ? "-" : "",
                                static_cast<long long>(mantissa), decimals);
    double result = 0.0;
    std::from_chars(out, out + n, result);
    return result;
}

QString amountSqlText(double value) { return vantrel::db::sqlNumber(roundAmount(value)); }

QString roundedDiffers(const QString& a, const QString& b)
{
    return QStringLiteral("round(") + a + QStringLiteral(",2) <> round(") + b + QStringLiteral(",2)");
}
