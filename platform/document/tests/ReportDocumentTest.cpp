#include "DocumentFixture.h"
#include "ReportDocument.h"
#include "WordHtml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace vantrel::document;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

int countTables(const QTextDocument& doc)
{
    int n = 0;
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        n += qobject_cast<QTextTable*>(f) ? 1 : 0;
    return n;
}

} // namespace

// The file is one Word-compatible HTML file: UTF-8 declared, Word's namespaces, print layout, A4,
// the pictures inside.
TEST(ReportDocument, FileIsSelfContainedWordHtml)
{
    QTemporaryDir dir;
    TOfficeControl control;
    const QString path = dir.filePath(QStringLiteral("N_11.DOC"));
    QFile(path).open(QIODevice::WriteOnly);
    control.OpenLocalFile(path);
    fixture::typeSampleReport(control, fixture::writePicture(dir.filePath(QStringLiteral("p.png"))));
    control.SaveToLocal();
    const QString content = QString::fromUtf8(readAll(path));
    for (const char* part : {"charset=utf-8", "urn:schemas-microsoft-com:office:word", "<w:View>Print</w:View>",
                             "size:595.3pt 841.9pt", "src=\"data:image/png;base64,"})
        EXPECT_TRUE(content.contains(QString::fromLatin1(part))) << part;
    EXPECT_FALSE(content.contains(QStringLiteral("vantrel-picture")));
    EXPECT_TRUE(content.contains(QStringLiteral("项目基本情况")));
}

// Saving, opening and saving again loses nothing: text, heading, table, picture bytes, fonts.
TEST(ReportDocument, RoundTripKeepsTablesPicturesAndFonts)
{
    QTemporaryDir dir;
    TOfficeControl control;
    const QString path = dir.filePath(QStringLiteral("N_11.DOC"));
    QFile(path).open(QIODevice::WriteOnly);
    control.OpenLocalFile(path);
    const QString picture = fixture::writePicture(dir.filePath(QStringLiteral("p.png")));
    fixture::typeSampleReport(control, picture);
    const auto words = [](const QTextDocument& d) { return d.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); };
    const QStringList text = words(control.ActiveDocument()->text());
    control.SaveToLocal();
    const QByteArray first = readAll(path);

    ReportDocument again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(words(again.text()), text);
    EXPECT_EQ(countTables(again.text()), 1);
    EXPECT_EQ(again.pictureCount(), 1);
    EXPECT_TRUE(QString::fromUtf8(first).contains(QString::fromLatin1(readAll(picture).toBase64())));
    EXPECT_TRUE(QString::fromUtf8(first).contains(QStringLiteral("黑体")));
    QTextBlock heading = again.text().begin();
    EXPECT_EQ(heading.blockFormat().headingLevel(), 1);
    ASSERT_TRUE(again.save(path));
    EXPECT_EQ(readAll(path), first) << "a second save changes the file";
}

// A save that cannot write says so and leaves no file behind.
TEST(ReportDocument, FailedSaveReportsAndWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/M_1.DOC"));
    ReportDocument doc;
    doc.text().setPlainText(QStringLiteral("新内容"));
    QString error;
    EXPECT_FALSE(doc.save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// LibreOffice Writer reads the file with the same text (when soffice is installed).
TEST(ReportDocument, LibreOfficeReadsTheSameText)
{
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v soffice >/dev/null")}) != 0)
        GTEST_SKIP() << "soffice not installed";
    QTemporaryDir dir;
    ReportDocument doc;
    doc.text().setHtml(QStringLiteral("<h1>验收报告</h1><p>经费使用情况良好。</p><table border=1><tr><td>设备费</td><td>12.5</td></tr></table>"));
    const QString path = dir.filePath(QStringLiteral("r.doc"));
    ASSERT_TRUE(doc.save(path));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
                                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                        QStringLiteral("--outdir"), dir.path(), path});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString text = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("r.txt"))));
    for (const QString& s : {QStringLiteral("验收报告"), QStringLiteral("经费使用情况良好。"), QStringLiteral("设备费")})
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();
}
