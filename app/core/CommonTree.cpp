// The project tree of every work window and the codes derived from a project ID: level, parent,
// base flag and data type letter.

#include "Common.h"

#include "Datam.h"
#include "ErrorLog.h"
#include "ProjectLevels.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "TreeIcons.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <utility>
#include <vector>

namespace {

const QString kCaller = QStringLiteral("COMMON");
const QString kRootText = QStringLiteral("汇总数据");
// The root's ID "0" is stored like a project ID, so FindParentTreeNode can recognise the root
// node.
const QString kRootID = QStringLiteral("0");

// Without a parent, the node becomes a top-level item. The project ID goes in StringDataRole, the
// extra text (a year, for year nodes) in StringData2Role, and the image index with its icon
// through SetNodeImageIndex.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& text, const QString& stringData,
                         const QString& stringData2, int imageIndex)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text);
    node->setData(0, TCommon::StringDataRole, stringData);
    node->setData(0, TCommon::StringData2Role, stringData2);
    TCommon::SetNodeImageIndex(node, imageIndex);
    return node;
}

// Characters 7 and 8 of a project ID: the programme code.
QString programmeCode(const QString& id) { return levelCodeOf(id, ProjLevel::Programme); }

// Whether the shortest project ID of the acceptance year giYearLX is a programme's: the tree then
// starts with the root "汇总数据".
bool shortestIdIsProgramme(TCommon& common)
{
    vantrel::db::DataSet ds(&Datam->cn);
    common.ExecSQLQuery(ds, QStringLiteral("select min(length(sProjID)) as iMinLen from tProjInfo where iYearLX=?"), {giYearLX});
    // The minimum is null when the year has no projects, so the tree then has no root.
    return !ds.eof() && !ds.field(QStringLiteral("iMinLen")).isNull() &&
           ds.asInteger(QStringLiteral("iMinLen")) == projIDLength(ProjLevel::Programme);
}

// The projects of giYearLX by ID, each with its status string in the module (all "0" without one).
void queryTreeProjects(TCommon& common, vantrel::db::DataSet& rsProj, const QString& moduleCode)
{
    // The left join keeps projects that have no status row in the module, with a null sDataStatus;
    // iProjType is the length of the ID.
    if (!moduleCode.isEmpty())
        common.ExecSQLQuery(
            rsProj,
            QStringLiteral("select tProjInfo.*, length(tProjInfo.sProjID) as iProjType, vDataStatus.sDataStatus "
                           "from tProjInfo left join (select * from tDataStatus where sModuleCode=? and iYearLX=?) "
                           "vDataStatus on tProjInfo.sProjID = vDataStatus.sProjID "
                           "where tProjInfo.iYearLX=? order by tProjInfo.sProjID"),
            {moduleCode, giYearLX, giYearLX});
    else
        common.ExecSQLQuery(
            rsProj,
            QStringLiteral("select tProjInfo.*, length(tProjInfo.sProjID) as iProjType, '0000000000' as sDataStatus "
                           "from tProjInfo where iYearLX=? order by tProjInfo.sProjID"),
            {giYearLX});
}

// The expense years of the base projects of giYearLX, by project ID and year.
void queryBaseProjectYears(TCommon& common, vantrel::db::DataSet& rsYear)
{
    common.ExecSQLQuery(rsYear,
                        QStringLiteral("select tProjYear.sProjID, tProjYear.iYear from tProjInfo, tProjYear "
                                       "where tProjInfo.sProjID = tProjYear.sProjID and tProjInfo.iYearLX = tProjYear.iYearLX "
                                       "and tProjInfo.iYearLX=? and tProjInfo.iBaseFlag=1 "
                                       "order by tProjYear.sProjID, tProjYear.iYear"),
                        {giYearLX});
}

// The year nodes "<year>年支出" under a base project's node. Both queries are sorted by project ID,
// so the years are consumed in step with the projects.
void addYearNodes(QTreeWidget* tree, QTreeWidgetItem* node, bool reported, vantrel::db::DataSet& rsYear,
                  std::vector<QTreeWidgetItem*>& added)
{
    const QString id = TCommon::NodeStringData(node);
    // Year rows for IDs that sort before this node are skipped, so leftover rows cannot stall the
    // merge.
    while (!rsYear.eof() && rsYear.asString(QStringLiteral("sProjID")) < id)
        rsYear.next();
    for (; !rsYear.eof() && rsYear.asString(QStringLiteral("sProjID")) == id; rsYear.next()) {
        const QString year = QString::number(rsYear.asInteger(QStringLiteral("iYear")));
        // A year node carries its project's ID and holds the year in StringData2Role; it is also
        // pushed onto added, so FindParentTreeNode walks over it.
        added.push_back(
            addNode(tree, node, year + QStringLiteral("年支出"), id, year, reported ? TreeIconReported : TreeIconBaseYear));
    }
}

// The first node of the whole node list that `matches` accepts, and its index in that list;
// {nullptr, 0} when none does or there is no tree.
std::pair<QTreeWidgetItem*, int> firstMatch(QTreeWidget* tree, const TCommon::NodeCondition& matches)
{
    if (!tree)
        return {nullptr, 0};
    int index = 0;
    // QTreeWidgetItemIterator visits every item in preorder, so the index counts nodes across all
    // levels, each parent before its children.
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++index)
        if (matches(*it))
            return {*it, index};
    return {nullptr, 0};
}

} // namespace

QString TCommon::NodeStringData(const QTreeWidgetItem* node)
{
    return node ? node->data(0, StringDataRole).toString() : QString();
}

QString TCommon::NodeStringData2(const QTreeWidgetItem* node)
{
    return node ? node->data(0, StringData2Role).toString() : QString();
}

int TCommon::NodeImageIndex(const QTreeWidgetItem* node)
{
    // -1 for a null node; a node without a stored index reads 0.
    return node ? node->data(0, ImageIndexRole).toInt() : -1;
}

// The node must not be null; the icon is looked up from the same index.
void TCommon::SetNodeImageIndex(QTreeWidgetItem* node, int imageIndex)
{
    node->setData(0, ImageIndexRole, imageIndex);
    node->setIcon(0, treeIcon(imageIndex));
}

// Uses the same preorder numbering as firstMatch, so an index from FindTreeNode maps back to its
// node; for example, with a root, 0 is the root and 1 is its first child.
QTreeWidgetItem* TCommon::TreeNodeAt(QTreeWidget* UnitTree, int index)
{
    if (!UnitTree || index < 0)
        return nullptr;
    for (QTreeWidgetItemIterator it(UnitTree); *it; ++it)
        if (index-- == 0)
            return *it;
    return nullptr;
}

QString TCommon::GetParentProjID(const QString& sProjID)
{
    const ProjectLevel* level = projectLevelOf(sProjID);
    // Empty when the ID matches no level or when its level has no parent length.
    return level && level->parentLength > 0 ? sProjID.left(level->parentLength) : QString();
}

QString TCommon::GetProjTypeByID(const QString& sID)
{
    const ProjectLevel* level = projectLevelOf(sID);
    return level ? level->name : QString();
}

int TCommon::GetBaseFlag(const QString& sProjID)
{
    vantrel::db::DataSet ds(&Datam->cn);
    ExecSQLQuery(ds, QStringLiteral("select iBaseFlag from tProjInfo where sProjID=? limit 1"), {sProjID});
    // 0 when the project is not in tProjInfo.
    return ds.eof() ? 0 : ds.asInteger(QStringLiteral("iBaseFlag"));
}

QString TCommon::GetDataTypeCodeFromProjID(const QString& sProjID, int iYear)
{
    // Base projects are decided by the database before the ID's level is considered: "F" with a
    // year, "E" without one. An ID of unknown level gives "X".
    if (GetBaseFlag(sProjID) == 1)
        return iYear != 0 ? QStringLiteral("F") : QStringLiteral("E");
    const ProjectLevel* level = projectLevelOf(sProjID);
    if (!level)
        return QStringLiteral("X");
    return iYear != 0 ? level->yearTypeCode : level->typeCode;
}

int TCommon::GetIconIndex(const QString& sDataStatus)
{
    // "1" gives 8, "2" gives 7, "3" gives 9, and any other text gives 4.
    if (sDataStatus == QStringLiteral("1"))
        return 8;
    if (sDataStatus == QStringLiteral("2"))
        return 7;
    if (sDataStatus == QStringLiteral("3"))
        return 9;
    return 4;
}

QTreeWidgetItem* TCommon::FindParentTreeNode(QTreeWidget* UnitTree, const QString& sProjID,
                                             const std::vector<QTreeWidgetItem*>& added)
{
    // This is the root when there is one, otherwise the first project's node, or null in an empty
    // tree.
    QTreeWidgetItem* first = UnitTree->topLevelItem(0);
    if (isLevel(sProjID, ProjLevel::Programme))
        return first;
    // Walk back over the nodes added so far: the parent is found, or a node of another programme
    // ends the walk (the project then goes to the top level).
    const QString parentID = GetParentProjID(sProjID);
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        const QString data = NodeStringData(*it);
        if (data == parentID)
            return *it;
        if (isProgrammeOrBelow(data) && programmeCode(data) != programmeCode(sProjID))
            return nullptr;
    }
    // When the walk finds neither the parent nor another programme, the project goes under the
    // root if there is one, otherwise to the top level.
    return first && NodeStringData(first) == kRootID ? first : nullptr;
}

// The task code is not used; the module code only chooses which status rows are joined.
void TCommon::RefreshUnitTree(QTreeWidget* UnitTree, int iShowYear, const QString& /*sTaskCode*/,
                              const QString& sModuleCode)
{
    if (!UnitTree)
        return;
    vantrel::db::DataSet rsProj(&Datam->cn);
    vantrel::db::DataSet rsYear(&Datam->cn);
    UnitTree->setSelectionMode(QAbstractItemView::SingleSelection);
    UnitTree->setIconSize(QSize(16, 16));
    UnitTree->clear();
    // The tree is cleared before updates are disabled, and updates are enabled again after both
    // success and error.
    UnitTree->setUpdatesEnabled(false);
    try {
        const bool hasRoot = shortestIdIsProgramme(*this);
        queryTreeProjects(*this, rsProj, sModuleCode);
        // Years are queried, and year nodes added, only when iShowYear is 1.
        if (iShowYear == 1)
            queryBaseProjectYears(*this, rsYear);

        // Also holds year nodes; FindParentTreeNode walks this list backwards.
        std::vector<QTreeWidgetItem*> added; // in the order the nodes were added
        if (hasRoot)
            added.push_back(addNode(UnitTree, nullptr, kRootText, kRootID, QString(), TreeIconSummary));

        for (rsProj.first(); !rsProj.eof(); rsProj.next()) {
            const QString id = rsProj.asString(QStringLiteral("sProjID"));
            QTreeWidgetItem* parent = FindParentTreeNode(UnitTree, id, added);
            // A project without a status row reads an empty status: not reported.
            const bool reported =
                PaddedDataStatus(rsProj.asString(QStringLiteral("sDataStatus"))).at(StatusReported - 1) == QLatin1Char('1');
            const bool base = rsProj.asInteger(QStringLiteral("iBaseFlag")) == 1;
            // The reported icon takes precedence over the base icon.
            const int image = reported ? TreeIconReported : (base ? TreeIconBase : TreeIconSummary);
            QTreeWidgetItem* node = addNode(UnitTree, parent,
                                            QLatin1Char('[') + id + QStringLiteral("] ") + rsProj.asString(QStringLiteral("sProjName")),
                                            id, QString(), image);
            added.push_back(node);
            if (base && iShowYear == 1)
                addYearNodes(UnitTree, node, reported, rsYear, added);
        }
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        RecordClientError(kCaller, QStringLiteral("TCommon.RefreshUnitTree"), text);
        // The error is shown as an information message, and the nodes added before it stay in the
        // tree.
        vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle, userErrorText(std::current_exception()));
    }
    UnitTree->setUpdatesEnabled(true);
}

int TCommon::FindTreeNode(QTreeWidget* UnitTree, const QString& sProjID)
{
    try {
        // Because preorder visits a parent before its children, a project's own node is found
        // before any year node carrying the same ID. The result is 0 when nothing matches.
        const auto [node, index] = firstMatch(UnitTree, [&](const QTreeWidgetItem* n) { return NodeStringData(n) == sProjID; });
        if (node)
            return index;
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.FindTreeNode"), exceptionText(std::current_exception()));
    }
    return 0;
}

QTreeWidgetItem* TCommon::FindTreeItem(QTreeWidget* UnitTree, const NodeCondition& matches)
{
    return firstMatch(UnitTree, matches).first;
}

QTreeWidgetItem* TCommon::FindProjectNode(QTreeWidget* UnitTree, const QString& sProjID, const NodeCondition& alsoMatches)
{
    return FindTreeItem(UnitTree, [&](const QTreeWidgetItem* node) {
        // An empty alsoMatches means the ID alone decides.
        return NodeStringData(node) == sProjID && (!alsoMatches || alsoMatches(node));
    });
}

void TCommon::FindSuperiorTreeNode(QTreeWidget* UnitTree, const QString& sProjID, int& iResult)
{
    iResult = 0;
    try {
        const QTreeWidgetItem* node = FindProjectNode(UnitTree, sProjID);
        if (QTreeWidgetItem* parent = node ? node->parent() : nullptr)
            iResult = parent->parent() ? parent->parent()->indexOfChild(parent) : UnitTree->indexOfTopLevelItem(parent);
    } catch (...) {
        RecordClientError(kCaller, QStringLiteral("TCommon.FindSuperiorTreeNode"), exceptionText(std::current_exception()));
    }
}
