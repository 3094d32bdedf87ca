#pragma once
// Small SQL text helpers of the audit engine.

#include <QString>

// Level letter of a project ID: "A" for the root "0" and 8 characters, "B" 11, "C" 14, "D" 18,
// "E" 22; empty for any other length.
QString auditLevelLetter(const QString& sProjID);
// "round(a,2) <> round(b,2)": money compared after rounding to two decimals, so that binary sums
// never differ from their parts by noise.
QString roundedDiffers(const QString& a, const QString& b);
