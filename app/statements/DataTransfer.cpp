/*
 * Copies statement data between modules in the user database. N's tables go into M's, paired by
 * list position, and M's tables, M's summary views and two amounts of N go into P's. Table lists
 * come from tDataTableList over the library connection and column lists from the user connection,
 * so only columns both sides share are copied. All writes go through run() inside one Transaction
 * that is committed at the end, and tDataStatus rows for the target module are re-made in the same
 * transaction. refusal only reads, checking reported status in the scope and among the ancestors.
 */
#include "DataTransfer.h"
#include "ProjectLevels.h"

#include "Common.h"
#include "Datam.h"
#include "PublicVar.h"

#include <QStringList>

using vantrel::db::DataSet;
using vantrel::db::identifier;
using vantrel::db::Transaction;

namespace DataTransfer {

namespace {

// Module N's tables 09 (types D and E, fixed and floating) have no counterpart in module M.
const QStringList kUnpairedN = {QStringLiteral("TBNDE09"), QStringLiteral("TBNDD09"), QStringLiteral("TBNDE09F"),
                                QStringLiteral("TBNDD09F")};

// Leaves out content code 'F' and keeps iTableID order, on which transferToM's pairing by position
// depends.
QStringList tablesOf(const QString& module)
{
    DataSet ds(&Datam->cnLib);
    Common->ExecSQLQuery(ds, QStringLiteral("select sTableName from tDataTableList where sContentCode<>'F' and sModuleCode=? "
                                            "order by iTableID"),
                         {module});
    QStringList names;
    for (; !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("sTableName"));
    return names;
}

QStringList columnsOf(const QString& table) { return Datam->cn.columnNames(table); }

// The columns of `target` that `source` has too, in the target's order, as an SQL list.
QString commonColumns(const QString& target, const QString& source)
{
    // Names are matched case-insensitively but quoted as the target spells them. For example, a
    // target with sProjID,C01,F05 and a source lacking F05 gives the quoted sProjID and C01.
    const QStringList from = columnsOf(source);
    QStringList list;
    for (const QString& c : columnsOf(target))
        if (from.contains(c, Qt::CaseInsensitive))
            list << identifier(c);
    return list.join(QLatin1Char(','));
}

void run(const QString& sql, const QVariantList& params) { Common->ExecSQLCommand(sql, params); }

// The 120 amount columns F0101 ... F2405 of the P statements filled from M's summary views.
QString gridColumns()
{
    QStringList cols;
    // Rows 1 to 24 and columns 1 to 5 give 120 names, each part padded to two digits, so r=3 and
    // c=4 gives F0304.
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c)
            cols << QStringLiteral("F%1%2").arg(r, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'));
    return cols.join(QLatin1Char(','));
}

// Status rows of `to` re-made from those of `from`, with the default status and no report date.
void remakeStatus(const QString& from, const QString& to, const QString& condition, const QVariantList& params)
{
    // The condition starts with its own space. ?1 binds projID and ?2 the year type, and the
    // target's rows are deleted first so the insert does not duplicate them.
    run(QStringLiteral("delete from tDataStatus where") + condition + QStringLiteral(" and sModuleCode='%1' and iYearLX=?2").arg(to),
        params);
    // The task codes of the source module's rows for the same year type are carried over.
    run(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode) select sProjID, ?2, sTaskCode, '%1' "
                       "from tDataStatus where")
                .arg(to) +
            condition + QStringLiteral(" and sModuleCode='%1' and iYearLX=?2").arg(from),
        params);
}

// Table 0 of P (type `type`): cover texts from M's table 01, two amounts from N's table 0.
void coverOfP(const QString& type, const QString& condition, const QVariantList& params)
{
    // For type E the target is tBPDE0, M's cover is tBMDE01 and N's is tBNDE0.
    const QString target = QStringLiteral("tBPD") + type + QLatin1Char('0');
    const QString coverOfM = QStringLiteral("tBMD") + type + QStringLiteral("01");
    const QString coverOfN = QStringLiteral("tBND") + type + QLatin1Char('0');
    // For each project, the subquery takes N's row with the lowest iYear, with %1 filled by the
    // column name.
    const QString amount = QStringLiteral("(select n.%1 from ") + coverOfN + QStringLiteral(" n where n.sProjID=") + target +
                           QStringLiteral(".sProjID order by n.iYear limit 1)");
    // Delete, then insert C03 and C18 as C01 and C02, then set F03 and F04 only for projects found
    // in N's table.
    run(QStringLiteral("delete from ") + target + QStringLiteral(" where") + condition, params);
    run(QStringLiteral("insert into ") + target + QStringLiteral(" (sProjID, C01, C02) select sProjID, C03, C18 from ") + coverOfM +
            QStringLiteral(" where") + condition,
        params);
    run(QStringLiteral("update ") + target + QStringLiteral(" set F03=") + amount.arg(QStringLiteral("F05")) +
            QStringLiteral(", F04=") + amount.arg(QStringLiteral("F06")) + QStringLiteral(" where") + condition +
            QStringLiteral(" and sProjID in (select sProjID from ") + coverOfN + QStringLiteral(" where") + condition + QLatin1Char(')'),
        params);
}

// Rows of the view for base projects only (the first tProjInfo row of the project decides).
QString baseOnly(const QString& alias)
{
    // The alias qualifies sProjID of the outer view row.
    return QStringLiteral(" and (select t.iBaseFlag from tProjInfo t where t.sProjID=%1.sProjID limit 1)=1").arg(alias);
}

} // namespace

QString refusal(const QString& targetModule, const QString& projID, bool subtree)
{
    // A fifth status character of '1' means reported. ?2 binds the target module and ?3 the year
    // type.
    const QString reported = QStringLiteral(" and substr(sDataStatus,5,1)='1' and sModuleCode=?2 and iYearLX=?3");
    const QString scope = subtree ? inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")) : QStringLiteral("sProjID=?1");
    const QVariantList params{projID, targetModule, giYearLX};
    // scalar gives a valid value only when a row is found.
    if (Datam->cn.scalar(QStringLiteral("select 1 from tDataStatus where ") + scope + reported + QStringLiteral(" limit 1"), params)
            .isValid())
        return QStringLiteral("当前节点（或其下属节点）的数据已经上报，请先撤报后再获取数据！");
    // The ancestors by their IDs (?4 on), which the key serves.
    QStringList ancestors;
    QVariantList ancestorParams = params;
    // Ancestors bind from ?4 onward, so two ancestors give ?4 and ?5, each numbered after its own
    // append.
    for (const QString& id : ancestorIDsOf(projID)) {
        ancestorParams << id;
        ancestors << QStringLiteral("?%1").arg(ancestorParams.size());
    }
    // A node without ancestors skips this second query.
    if (!ancestors.isEmpty() &&
        Datam->cn
            .scalar(QStringLiteral("select 1 from tDataStatus where sProjID in (") + ancestors.join(QLatin1Char(',')) +
                        QLatin1Char(')') + reported + QStringLiteral(" limit 1"),
                    ancestorParams)
            .isValid())
        return QStringLiteral("当前节点的上级节点处于上报状态，不允许获取数据！");
    return {};
}

int transferToM(const QString& projID, int iYear, bool subtree, const std::function<void(int total)>& step)
{
    // Pairing is by index after N's unpaired tables are removed, and tables beyond the shorter
    // list are left alone.
    const QStringList listM = tablesOf(QStringLiteral("M"));
    QStringList listN = tablesOf(QStringLiteral("N"));
    listN.erase(std::remove_if(listN.begin(), listN.end(), [](const QString& t) { return kUnpairedN.contains(t); }),
                listN.end());
    const QString inSubtree = QLatin1Char(' ') + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1"));
    QString condition;
    QVariantList params{projID};
    // Not in subtree means the node's own rows of iYear. In subtree, iYear 0 takes all years, and
    // any other value takes that year only.
    if (!subtree) {
        condition = QStringLiteral(" sProjID=?1 and iYear=?2");
        params << iYear;
    } else if (iYear != 0) {
        condition = inSubtree + QStringLiteral(" and iYear=?2");
        params << iYear;
    } else {
        condition = inSubtree;
    }
    // Every delete and insert below runs in this transaction and is committed together at the end.
    Transaction t(Datam->cn);
    // The status scope ignores iYear, and ?2 here binds giYearLX, not iYear.
    remakeStatus(QStringLiteral("N"), QStringLiteral("M"), subtree ? inSubtree : QStringLiteral(" sProjID=?1"),
                 {projID, giYearLX});
    int pairs = 0;
    for (int i = 0; i < listM.size() && i < listN.size(); ++i) {
        const QString& target = listM[i];
        const QString& source = listN[i];
        // Target rows in scope are deleted first, so a rerun replaces them instead of adding to
        // them.
        run(QStringLiteral("delete from ") + identifier(target) + QStringLiteral(" where") + condition, params);
        // The cover tables take four columns only; the others keep their defaults.
        const QString columns = (target == QLatin1String("TBMDE0") || target == QLatin1String("TBMDD0"))
                                    ? QStringLiteral("sProjID,C01,F05,F06")
                                    : commonColumns(target, source);
        // %2 is filled twice with the same list, so the insert and select columns line up.
        run(QStringLiteral("insert into %1 (%2) select %2 from %3 where").arg(identifier(target), columns, identifier(source)) +
                condition,
            params);
        ++pairs;
        if (step)
            step(static_cast<int>(qMin(listM.size(), listN.size())));
    }
    t.commit();
    return pairs;
}

void transferToP(const QString& projID, const QString& sProjType, bool batch, const std::function<void()>& step)
{
    const bool summaryNode = sProjType == QLatin1String("A") || sProjType == QLatin1String("D");
    // A subtree transfer runs for an E node, or for an A or D node in batch. A D node without
    // batch copies its cover only, and any other type re-makes status only.
    const bool subtreePart = (summaryNode && batch) || sProjType == QLatin1String("E");
    const QString inSubtree = QLatin1Char(' ') + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1"));
    const QString inSubtreeV = QLatin1Char(' ') + inSubtreeSql(QStringLiteral("v.sProjID"), QStringLiteral("?1"));
    const QVariantList params{projID};
    Transaction t(Datam->cn);
    if (subtreePart) {
        coverOfP(QStringLiteral("E"), inSubtree, params);
        // The E cover is always re-made here, and the D cover only for summary nodes.
        if (summaryNode)
            coverOfP(QStringLiteral("D"), inSubtree, params);
        const QString grid = gridColumns();
        struct FromViews {
            const char* target;
            const char* nn;
        };
        // Twelve P tables, each filled from the three views vBM3_<nn>_C, _D and _E.
        const FromViews fromViews[] = {{"tBPDE01", "01"}, {"tBPDE02", "02"}, {"tBPDE03", "03"}, {"tBPDE04", "04"},
                                       {"tBPDE07", "05"}, {"tBPDE08", "06"}, {"tBPDE09", "07"}, {"tBPDE10", "08"},
                                       {"tBPDE13", "09"}, {"tBPDE14", "10"}, {"tBPDE15", "11"}, {"tBPDE16", "12"}};
        for (const FromViews& f : fromViews) {
            const QString target = QString::fromLatin1(f.target);
            run(QStringLiteral("delete from ") + target + QStringLiteral(" where") + inSubtree, params);
            for (const char* letter : {"C", "D", "E"}) {
                const QString view = QStringLiteral("vBM3_%1_%2").arg(QString::fromLatin1(f.nn), QString::fromLatin1(letter));
                // Every view row goes in as iYear 0, limited to base projects in the subtree.
                run(QStringLiteral("insert into %1 (sProjID, iYear, %2) select v.sProjID, 0, %2 from %3 v where")
                            .arg(target, grid, view) +
                        inSubtreeV + baseOnly(QStringLiteral("v")),
                    params);
            }
            if (step)
                step();
        }
        // Six P tables copied whole from M tables, using their common columns.
        const char* wholeRows[][2] = {{"tBPDE05", "tBMDE02"}, {"tBPDE06", "tBMDE03"}, {"tBPDE11", "tBMDE04"},
                                      {"tBPDE12", "tBMDE05"}, {"tBPDE17", "tBMDE06"}, {"tBPDE18", "tBMDE07"}};
        for (const auto& pair : wholeRows) {
            const QString target = QString::fromLatin1(pair[0]);
            const QString source = QString::fromLatin1(pair[1]);
            run(QStringLiteral("delete from ") + target + QStringLiteral(" where") + inSubtree, params);
            const QString columns = commonColumns(target, source);
            run(QStringLiteral("insert into %1 (%2) select %2 from %3 where").arg(target, columns, source) + inSubtree, params);
            if (step)
                step();
        }
        QStringList c20;
        for (int i = 1; i <= 20; ++i)
            c20 << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString cols = c20.join(QLatin1Char(','));
        // tBPDE01F calls no step, so step runs 12 + 6 = 18 times.
        run(QStringLiteral("delete from tBPDE01F where") + inSubtree, params);
        for (const char* letter : {"C", "D", "E"})
            run(QStringLiteral("insert into tBPDE01F (sProjID, iYear, %1) select v.sProjID, 0, %1 from vBM3_0_%2 v where")
                        .arg(cols, QString::fromLatin1(letter)) +
                    inSubtreeV + baseOnly(QStringLiteral("v")),
                params);
        // Takes M's row with the lowest iYear for the project, and 0 when there is none.
        auto fromM = [](const char* column) {
            return QStringLiteral("coalesce((select m.%1 from tBMDE01F m where m.sProjID=tBPDE01F.sProjID order by m.iYear "
                                  "limit 1),0)")
                .arg(QString::fromLatin1(column));
        };
        // F21, F22, F26 and F27 take M's F07, F08, F09 and F10.
        run(QStringLiteral("update tBPDE01F set F21=%1, F22=%2, F26=%3, F27=%4 where")
                    .arg(fromM("F07"), fromM("F08"), fromM("F09"), fromM("F10")) +
                inSubtree,
            params);
    } else if (sProjType == QLatin1String("D")) {
        coverOfP(QStringLiteral("D"), QStringLiteral(" sProjID=?1"), params);
    }
    // Status covers the subtree only for a summary node in batch, so an E node re-makes only its
    // own status row.
    remakeStatus(QStringLiteral("M"), QStringLiteral("P"), summaryNode && batch ? inSubtree : QStringLiteral(" sProjID=?1"),
                 {projID, giYearLX});
    t.commit();
}

} // namespace DataTransfer
