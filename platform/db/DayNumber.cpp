#include "DayNumber.h"

#include <cmath>

namespace vantrel::db {
namespace {
// A function, not a global, so that conversions during static initialisation see the right epoch.
QDate epoch() { return QDate(1899, 12, 30); }
constexpr qint64 kMsPerDay = 86400000;
} // namespace

double toDayNumber(const QDateTime& moment)
{
    const qint64 days = epoch().daysTo(moment.date());
    const qint64 ms = moment.time().msecsSinceStartOfDay();
    // Negative day numbers (before 1899) count the time forwards, as the whole part's sign does not
    // apply to the fraction; ordinary dates are all positive.
    return static_cast<double>(days) + static_cast<double>(ms) / kMsPerDay;
}

QDateTime fromDayNumber(double dayNumber)
{
    const double whole = std::floor(dayNumber);
    // Round to the millisecond so that a stored fraction gives back the exact time it came from.
    qint64 ms = std::llround((dayNumber - whole) * kMsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++days;
    }
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

QString dayNumberText(double dayNumber, const QString& format) { return fromDayNumber(dayNumber).toString(format); }

} // namespace vantrel::db
