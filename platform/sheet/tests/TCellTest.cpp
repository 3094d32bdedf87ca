#include "CllFile.h"
#include "SampleStatement.h"
#include "TCell.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrel::sheet;

namespace {

class TCellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("t.cll"));
        Workbook book = samples::sampleStatement();
        book.addSheet(QStringLiteral("表2"), 3, 3);
        ASSERT_TRUE(saveCllFile(book, path));
        cell.resize(900, 600);
        cell.show();
        ASSERT_EQ(cell.OpenFile(path, QString()), 1);
    }

    QTemporaryDir dir;
    QString path;
    TCell cell;
};

} // namespace

TEST_F(TCellTest, ScreenshotOfStatement)
{
    const QImage shot = cell.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QByteArray out = qgetenv("VANTREL_SCREENSHOT");
    if (!out.isEmpty())
        shot.save(QString::fromLocal8Bit(out));
}
