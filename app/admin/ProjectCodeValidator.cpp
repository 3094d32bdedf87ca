/*
 * Checks the project editor's ID parts while they are typed: a code folds ASCII letters to upper
 * case, is refused on any non-code character or on excess length, and is Acceptable only at full
 * length; a year is Acceptable at exactly four digits.
 */
#include "ProjectCodeValidator.h"

bool ProjectCodeValidator::isCodeCharacter(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') && c != QLatin1Char('I') && c != QLatin1Char('O');
}

QValidator::State ProjectCodeValidator::validate(QString& input, int&) const
{
    QString upper;
    for (const QChar c : input)
        upper += (c.unicode() < 128) ? c.toUpper() : c;
    if (upper.size() > maxLength_)
        return Invalid;
    for (const QChar c : upper)
        if (!isCodeCharacter(c))
            return Invalid;
    input = upper;
    return upper.size() == maxLength_ ? Acceptable : Intermediate;
}

QValidator::State ProjectYearValidator::validate(QString& input, int&) const
{
    if (input.size() > 4)
        return Invalid;
    for (const QChar c : input)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Invalid;
    return input.size() == 4 ? Acceptable : Intermediate;
}
