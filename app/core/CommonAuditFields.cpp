// Field rules of the fixed audit checks (e-mail, mobile number, organisation code, bank account,
// address) and the equal-cell check of cells that two tables show on one sheet.

#include "Common.h"

#include "Amounts.h"
#include "Datam.h"
#include "ErrorLog.h"

#include <QHash>
#include <QRegularExpression>

using vantrel::db::DataSet;

namespace {

// The earliest occurrence in `text` of any value of the word list; among values at the same
// position the one read first wins. Empty when none occurs.
QString earliestKeyword(const QString& text, DataSet& words)
{
    QString found;
    qsizetype best = -1;
    for (words.first(); !words.eof(); words.next()) {
        const QString word = words.asString(QStringLiteral("sValue"));
        if (word.isEmpty())
            continue;
        const qsizetype at = text.indexOf(word);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            found = word;
        }
    }
    return found;
}

// The bank account check in its parts: the remaining bank text, the mask of four "1"/"0" and the
// code iResult that every failed part adds to.
struct AccountCheck {
    QString text;
    QString mask = QStringLiteral("1111");
    int& result;

    void fail(int position, int code)
    {
        mask[position] = QLatin1Char('0');
        result += code;
    }

    // The earliest bank keyword is removed from the text; none fails the bank name. An account at
    // 工商 (ICBC) needs at least 19 characters once hyphens are removed.
    void checkBank(DataSet& banks, const QString& accountNumber)
    {
        const QString bank = earliestKeyword(text, banks);
        if (bank.isEmpty()) {
            fail(0, 2);
            return;
        }
        text.remove(bank);
        if (bank != QStringLiteral("工商") && bank != QStringLiteral("工行"))
            return;
        QString number = accountNumber;
        number.remove(QLatin1Char('-')).remove(QStringLiteral("－"));
        if (number.trimmed().size() < 19)
            fail(1, 4);
    }

    // The text from the earliest province keyword on, without it; none fails the province.
    void checkProvince(DataSet& provinces)
    {
        const QString province = earliestKeyword(text, provinces);
        if (province.isEmpty()) {
            fail(2, 8);
            return;
        }
        text = text.mid(text.indexOf(province));
        text.remove(province);
    }

    // What is left once the strip words are removed must be long enough to name a city.
    void checkCity(DataSet& tips)
    {
        for (tips.first(); !tips.eof(); tips.next()) {
            const QString tip = tips.asString(QStringLiteral("sValue"));
            if (!tip.isEmpty())
                text.remove(tip);
        }
        if (text.size() < 4)
            fail(3, 16);
    }
};

// One comparison of a shared cell: the project's row of the first table against the second's.
// With aliases the tables are named t1 and t2 (module M's statement).
QString sharedCellStatement(const QString& A, const QString& a, const QString& B, const QString& b, bool aliases)
{
    const QString t1 = aliases ? QStringLiteral("t1") : A;
    const QString t2 = aliases ? QStringLiteral("t2") : B;
    return QStringLiteral("select ") + t1 + QStringLiteral(".sProjID, ") + t1 + QStringLiteral(".iYear from ") + A +
           (aliases ? QStringLiteral(" as t1, ") : QStringLiteral(", ")) + B + (aliases ? QStringLiteral(" as t2") : QString()) +
           QStringLiteral(" where ") + t1 + QStringLiteral(".sProjID = ?1 and ") + t1 + QStringLiteral(".iYear = ?2 and ") + t1 +
           QStringLiteral(".sProjID = ") + t2 + QStringLiteral(".sProjID and ") + t1 + QStringLiteral(".iYear = ") + t2 +
           QStringLiteral(".iYear and ") + roundedDiffers(t1 + QLatin1Char('.') + a, t2 + QLatin1Char('.') + b) +
           QStringLiteral(" union ");
}

} // namespace

bool TCommon::EmailValid(const QString& Email)
{
    const qsizetype at = Email.indexOf(QLatin1Char('@'));
    return at >= 0 && at + 1 < Email.size();
}

bool TCommon::MobileValid(const QString& sMobile)
{
    // Anchored on the whole text: a trailing line break is not accepted.
    static const QRegularExpression pattern(QStringLiteral("\\A(?:13\\d{9}|15\\d{9}|18\\d{9}|106\\d{11,12})\\z"));
    return pattern.match(sMobile).hasMatch();
}

void TCommon::CheckOrgCodeChars(const QString& sCode, QString& sMsg, int& iRes)
{
    iRes = 1;
    const QString code = sCode.trimmed().left(9).trimmed();
    for (int i = 0; i < 9; ++i) {
        const QChar c = i < code.size() ? code[i] : QChar();
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        if (!ok) {
            sMsg = QStringLiteral("组织代码中包含不是数字或大写英文字母外的字符");
            iRes = -2;
            return;
        }
    }
}

bool TCommon::OrgCodeValid(const QString& sBody, const QString& sCheck)
{
    const QString code = sBody + sCheck;
    if (code.size() != 9)
        return false;
    if (code.trimmed() == QStringLiteral("000000000"))
        return true;
    QString msg;
    int res = 0;
    CheckOrgCodeChars(code, msg, res);
    return res == 1;
}

QString TCommon::VerifyAccountInfo(const QString& sAccBank, const QString& sAccNumber, int iLevel, int& iResult)
{
    iResult = 0;
    if (sAccNumber.trimmed().isEmpty() || sAccBank.trimmed().isEmpty())
        return QStringLiteral("0000");
    AccountCheck check{.text = sAccBank, .result = iResult};
    try {
        DataSet words(&Datam->cnLib);
        QString sql = QStringLiteral("select * from tWordList where sName='bank'");
        if (iLevel != -1)
            sql += QStringLiteral(" and iLevel<=") + QString::number(iLevel);
        ExecSQLQuery(words, sql);
        if (words.eof()) {
            iResult = -1;
            return QStringLiteral("0000");
        }
        check.checkBank(words, sAccNumber);
        // An account at a head office names no province or city.
        if (!check.text.contains(QStringLiteral("总行"))) {
            ExecSQLQuery(words, QStringLiteral("select * from tWordList where sName='province'"));
            check.checkProvince(words);
            ExecSQLQuery(words, QStringLiteral("select * from tWordList where sName='tip'"));
            check.checkCity(words);
        }
        if (iResult == 0)
            iResult = 1;
    } catch (...) {
        iResult = -1;
        RecordClientError(QStringLiteral("COMMON"), QStringLiteral("TCommon.VerifyAccountInfo"),
                          exceptionText(std::current_exception()));
    }
    return check.mask;
}

QString TCommon::AccountMessage(const QString& sMask)
{
    static const QString parts[4] = {QStringLiteral("开户银行信息中无有效的银行信息"), QStringLiteral("工商银行账号长度应不小于19位"),
                                     QStringLiteral("开户银行信息中无有效的省级地域信息"),
                                     QStringLiteral("开户银行信息中无有效的地市级地域信息")};
    QStringList failed;
    for (int i = 0; i < 4 && i < sMask.size(); ++i)
        if (sMask[i] == QLatin1Char('0'))
            failed << parts[i];
    return failed.join(QLatin1Char(';'));
}

QString TCommon::VerifyAddressText(const QString&) { return {}; }

bool TCommon::VerifyRelationByTag_N(const QString& sProjID, int iYear, const QString& sTagName,
                                    const QString& sTableNameFir, const QString& sTableNameSec)
{
    return verifyRelationByTag(QStringLiteral("BNF.Cll"), QStringLiteral("tBNDF01"), false, sProjID, iYear, sTagName,
                               sTableNameFir, sTableNameSec);
}

bool TCommon::VerifyRelationByTag_M(const QString& sProjID, int iYear, const QString& sTagName,
                                    const QString& sTableNameFir, const QString& sTableNameSec)
{
    return verifyRelationByTag(QStringLiteral("BMF.Cll"), QStringLiteral("tBMDF01"), true, sProjID, iYear, sTagName,
                               sTableNameFir, sTableNameSec);
}

// The cells bound twice on the sheet, once to each table, are compared pairwise in one union query.
// Errors reach the caller, whose checks then stop.
bool TCommon::verifyRelationByTag(const QString& sTemplate, const QString& sCloseTable, bool aliases,
                                  const QString& sProjID, int iYear, const QString& sTagName,
                                  const QString& sTableNameFir, const QString& sTableNameSec)
{
    // The shipped dictionary does not change while the program runs, and the statement names the
    // project as ?1 and the year as ?2: the statement of a sheet and table pair is built once (per
    // library file); empty when the two tables share no cell.
    static QHash<QString, QString> statements;
    const QString key = Datam->cnLib.path() + QLatin1Char('|') + sTemplate + QLatin1Char('|') + sTagName + QLatin1Char('|') +
                        sTableNameFir.toLower() + QLatin1Char('|') + sTableNameSec.toLower();
    auto found = statements.find(key);
    if (found == statements.end()) {
        DataSet cells(&Datam->cnLib);
        ExecSQLQuery(cells,
                     QStringLiteral("select d.sSheetName, d.iRow, d.iCol, d.sTableName, d.sFieldName from ("
                                    " select sSheetName, iRow, iCol from tDescribeCell where sFileName=?1 and sSheetName=?2"
                                    " and (sTableName=?3 or sTableName=?4) group by sSheetName, iRow, iCol"
                                    " having count(sSheetName) = 2) v inner join tDescribeCell d"
                                    " on v.sSheetName = d.sSheetName and v.iRow = d.iRow and v.iCol = d.iCol"
                                    " where d.sFileName=?1 and d.sSheetName=?2 and (d.sTableName=?3 or d.sTableName=?4)"
                                    " order by d.sSheetName, d.iRow, d.iCol, d.sTableName"),
                     {sTemplate, sTagName, sTableNameFir, sTableNameSec});
        // Names from the dictionary pass the identifier check before they reach the statement.
        QString sql;
        for (cells.first(); !cells.eof(); cells.next()) {
            const QString A = vantrel::db::identifier(cells.asString(QStringLiteral("sTableName")));
            const QString a = vantrel::db::identifier(cells.asString(QStringLiteral("sFieldName")));
            cells.next();
            if (cells.eof())
                break;
            const QString B = vantrel::db::identifier(cells.asString(QStringLiteral("sTableName")));
            const QString b = vantrel::db::identifier(cells.asString(QStringLiteral("sFieldName")));
            sql += sharedCellStatement(A, a, B, b, aliases);
        }
        // Without shared cells only the closing statement would run, which finds nothing.
        if (!sql.isEmpty())
            sql += QStringLiteral("select sProjID,iYear from ") + sCloseTable + QStringLiteral(" where sProjID = '0' and 1=0");
        found = statements.insert(key, sql);
    }
    if (found->isEmpty())
        return true;
    const QString& sql = *found;
    DataSet ds(&Datam->cn);
    ExecSQLQuery(ds, sql, {sProjID, iYear});
    return ds.eof();
}
