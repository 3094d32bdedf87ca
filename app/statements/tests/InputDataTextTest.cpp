#include "InputData.h"
#include "StatementFixture.h"

#include "Common.h"
#include "WorkWindows.h"

#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kProject = QStringLiteral("2013ZX01001");

// Stands in for the report-text workspace of the module.
class FakeReportText : public QWidget, public ProjectWorkspace {
public:
    QStringList opened, statusShown;
    void openProjectFromSibling(const QString& id) override { opened << id; }
    void SetStatusShow(const QString& id) override { statusShown << id; }
    void showTreePage() override {}
};

class InputDataTextTest : public StatementFixture {
protected:
    FakeReportText* text = nullptr;
    TfrmInputData* window = nullptr;

    void SetUp() override
    {
        StatementFixture::SetUp();
        addProject(kProject, QStringLiteral("测试项目"), 1);
        addYears(kProject, {2011});
        registerWorkWindowFactory(WorkWindow::InputTextN, [this] { return text = new FakeReportText; });
        registerWorkWindowFactory(WorkWindow::InputDataN, [] { return new TfrmInputDataN; });
        window = static_cast<TfrmInputData*>(openWorkWindow(WorkWindow::InputDataN));
    }
    void TearDown() override
    {
        destroyWorkWindows();
        clearWorkWindowFactories();
        StatementFixture::TearDown();
    }
};

} // namespace

// 转报告 opens the same project in the report text and hides the statements; 转报表 back opens the
// project node (not its year node); a saved text turns 上报 off; closing tells the text the status.
TEST_F(InputDataTextTest, SwitchesToTheReportTextOfTheSameProject)
{
    setStatus(kProject, QStringLiteral("N"), QStringLiteral("1100000000"));
    window->openProjectFromSibling(kProject);
    EXPECT_EQ(window->sProjID, kProject);
    EXPECT_EQ(window->iYear, 0);
    EXPECT_TRUE(window->cmdReport->isEnabled());
    EXPECT_TRUE(window->cmdText->isEnabled());
    window->cmdText->click();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->opened, QStringList{kProject});
    EXPECT_FALSE(window->isVisible());
    window->reportTextSaved();
    EXPECT_FALSE(window->cmdReport->isEnabled());
    window->close();
    EXPECT_EQ(text->statusShown, QStringList{kProject});
}

// While editing, 转报告 refuses.
TEST_F(InputDataTextTest, RefusesWhileEditing)
{
    window->openProjectFromSibling(kProject);
    window->cmdEditClick();
    window->cmdTextClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，请先保存当前数据！"));
    EXPECT_EQ(text, nullptr);
}
