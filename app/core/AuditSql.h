#pragma once
// Small SQL text helpers of the audit engine.

#include <QString>

// "round(a,2) <> round(b,2)": money compared after rounding to two decimals, so that binary sums
// never differ from their parts by noise.
QString roundedDiffers(const QString& a, const QString& b);
