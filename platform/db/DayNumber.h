#pragma once
// Dates are stored as day numbers: days since 30 December 1899, the fraction being the time of day.
// Every place that stores, shows or hashes a date converts through these two functions.

#include <QDateTime>

namespace vantrel::db {

double toDayNumber(const QDateTime& moment);
QDateTime fromDayNumber(double dayNumber);
// The date-time as text "yyyy-MM-dd hh:mm:ss" (the form used wherever a date-time is shown or hashed).
QString dayNumberText(double dayNumber, const QString& format = QStringLiteral("yyyy-MM-dd hh:mm:ss"));

} // namespace vantrel::db
