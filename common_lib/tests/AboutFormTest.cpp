/*
 * Tests ShowAboutForm, which blocks while its box is open. A helper polls from a timer for the
 * visible "frmAbout" dialog, hands it to an inspection callback, and that callback must close the
 * box so the call can return. UrlRecorder takes over the http, https and mailto handlers, so
 * clicks on links are recorded rather than opened. The tests check the texts and layout shown,
 * closing by Escape and Enter, the icon being read only from a regular file, and the refusal of an
 * icon name that is not GBK.
 */
#include "RavlTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ravltest::Str;

namespace {

// Records the addresses the desktop would have opened.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder()
    {
        // QDesktopServices calls the "open" slot of this object for each URL with these schemes.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        // Handlers are removed again so that none points at a destroyed recorder.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // URLs in the order they were opened.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// The eleven strings given in order to ShowAboutForm; any left empty are passed as empty text.
struct Texts {
    std::string title, product, version, build, copyright, phone, fax, web, email, reserved, icon;
    bool iconAsBytes = false; // the icon name is passed as these bytes, not converted to GBK
};

// Shows the box; `inspect` runs once the box is up and must close it.
bool showAbout(const Texts& t, const std::function<void(QDialog&)>& inspect, bool expectShown = true)
{
    // Keeps the callback from running a second time if another timer tick is already queued.
    bool inspected = false;
    QTimer poll;
    // Capturing by reference is sound because ShowAboutForm does not return until the box has
    // closed, so the locals outlive every tick.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QDialog*>(w);
            if (box && box->objectName() == QLatin1String("frmAbout") && box->isVisible() && !inspected) {
                inspected = true;
                poll.stop();
                inspect(*box);
                return;
            }
        }
    });
    // The timer starts before the blocking call, so its ticks fire inside the box's own event
    // loop.
    poll.start(10);
    // The temporary Str objects live until the end of the full expression, that is, for the whole
    // call.
    const RavlBool shown = ShowAboutForm(
        Str::gbk(t.title).get(), Str::gbk(t.product).get(), Str::gbk(t.version).get(), Str::gbk(t.build).get(),
        Str::gbk(t.copyright).get(), Str::gbk(t.phone).get(), Str::gbk(t.fax).get(), Str::gbk(t.web).get(),
        Str::gbk(t.email).get(), Str::gbk(t.reserved).get(), (t.iconAsBytes ? Str::bytes(t.icon) : Str::gbk(t.icon)).get());
    // When the box is refused, expectShown is false and the callback must never have run.
    EXPECT_EQ(inspected, expectShown);
    return shown != 0;
}

QString labelText(QDialog& box, const char* name)
{
    auto* label = box.findChild<QLabel*>(QString::fromLatin1(name));
    // The placeholder makes a missing label fail the comparison instead of dereferencing null.
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

TEST(ShowAboutForm, ShowsTheCallersTextsAndClosesOnEscape)
{
    QTemporaryDir tmp;
    // A Chinese file name exercises the GBK conversion of the icon path.
    const QString icon = tmp.filePath(QStringLiteral("图标.png"));
    QImage(64, 64, QImage::Format_RGB32).save(icon);
    Texts t{"验收系统", "Orvane财务验收管理系统", "V2.0", "Build 195", "某某软件研究所", "010-12345678",
            "010-87654321", "www.example.cn", "support@example.cn", "不显示", icon.toStdString()};
    // Created before the box is shown, so that every click is recorded.
    UrlRecorder urls;
    EXPECT_TRUE(showAbout(t, [&](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("关于验收系统"));
        EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(box.size(), QSize(422, 267));
        EXPECT_EQ(labelText(box, "lblProductName"), QStringLiteral("Orvane财务验收管理系统"));
        EXPECT_EQ(labelText(box, "lblVersion"), QStringLiteral("V2.0"));
        EXPECT_EQ(labelText(box, "lblBuild"), QStringLiteral("Build 195"));
        EXPECT_EQ(labelText(box, "lblCopyright"), QStringLiteral("某某软件研究所"));
        EXPECT_EQ(labelText(box, "lblTechSuppPhone"), QStringLiteral("010-12345678"));
        EXPECT_EQ(labelText(box, "lblFax"), QStringLiteral("010-87654321"));
        auto* web = box.findChild<QLabel*>(QStringLiteral("lblWebPage"));
        auto* mail = box.findChild<QLabel*>(QStringLiteral("lblEmail"));
        auto* image = box.findChild<QLabel*>(QStringLiteral("ImgProgramIcon"));
        ASSERT_TRUE(web && mail && image);
        EXPECT_EQ(web->toolTip(), QStringLiteral("链接到 www.example.cn"));
        EXPECT_EQ(mail->toolTip(), QStringLiteral("发电子邮件给 support@example.cn"));
        // The 64×64 picture is shown in a 40×40 label.
        EXPECT_EQ(image->size(), QSize(40, 40));
        EXPECT_FALSE(image->pixmap().isNull());
        const QList<QLabel*> labels = box.findChildren<QLabel*>();
        EXPECT_TRUE(std::none_of(labels.begin(), labels.end(),
                                 [](QLabel* l) { return l->text().contains(QStringLiteral("不显示")); }));
        // Clicks open the web page (label or icon) and the e-mail address; the box stays open.
        QTest::mouseClick(web, Qt::LeftButton);
        QTest::mouseClick(image, Qt::LeftButton);
        QTest::mouseClick(mail, Qt::LeftButton);
        EXPECT_TRUE(box.isVisible());
        QTest::keyClick(&box, Qt::Key_Escape);
    }));
    // Three URLs in click order: the web label, the icon (which also opens the web page) and the
    // e-mail address.
    ASSERT_EQ(urls.opened.size(), 3);
    EXPECT_EQ(urls.opened[0].host(), QStringLiteral("www.example.cn"));
    EXPECT_EQ(urls.opened[1].host(), QStringLiteral("www.example.cn"));
    EXPECT_EQ(urls.opened[2].toString(), QStringLiteral("mailto:support@example.cn"));
}

TEST(ShowAboutForm, EmptyTextsAndEnterClose)
{
    EXPECT_TRUE(showAbout(Texts{}, [](QDialog& box) {
        // With an empty title only the fixed prefix remains.
        EXPECT_EQ(box.windowTitle(), QStringLiteral("关于"));
        EXPECT_EQ(labelText(box, "lblProductName"), QString());
        auto* close = box.findChild<QPushButton*>(QStringLiteral("cmdClose"));
        ASSERT_TRUE(close);
        EXPECT_EQ(close->text(), QStringLiteral("确定(&C)"));
        EXPECT_TRUE(close->isDefault());
        // Return presses the default button, cmdClose, which closes the box.
        QTest::keyClick(&box, Qt::Key_Return);
    }));
    // After the box closes, no top-level widget named frmAbout is left.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.begin(), windows.end(),
                             [](QWidget* w) { return w->objectName() == QLatin1String("frmAbout"); }));
}

TEST(ShowAboutForm, LoadsTheIconOnlyFromARegularFile)
{
    QTemporaryDir tmp;
    // A named pipe under an icon's name: opening it for reading blocks until a writer appears, so
    // a box that tried to load it would hang.
    const std::string fifo = tmp.filePath(QStringLiteral("icon.png")).toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A watchdog releases a box stuck opening the pipe, by opening the pipe's other end.
    std::promise<void> returned;
    // The watchdog waits up to 5 s for the call to return. After that it records a failure and
    // opens the write end without blocking, which lets a blocked reader continue.
    std::thread watchdog([&, done = returned.get_future()] {
        if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            return;
        ADD_FAILURE() << "the About box blocked on a named pipe";
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    Texts t;
    t.icon = fifo;
    EXPECT_TRUE(showAbout(t, [](QDialog& box) {
        auto* image = box.findChild<QLabel*>(QStringLiteral("ImgProgramIcon"));
        ASSERT_TRUE(image);
        // Only regular files are loaded, so the picture stays empty.
        EXPECT_TRUE(image->pixmap().isNull());
        QTest::keyClick(&box, Qt::Key_Escape);
    }));
    returned.set_value();
    // The watchdog captures fifo by reference, so it must be joined before fifo goes out of scope.
    watchdog.join();
}

TEST(ShowAboutForm, IconNameThatIsNotGbkIsRefused)
{
    // Decoded with a replacement character, the name would be that of this picture.
    QTemporaryDir tmp;
    // A picture exists under the name that a lenient decode of the byte 0xFF would produce, so
    // accepting such a name would find a file.
    QImage(64, 64, QImage::Format_RGB32).save(tmp.filePath(QStringLiteral("i\uFFFD.png")));
    Texts t;
    t.icon = tmp.path().toStdString() + "/i\xFF.png";
    // The name's bytes are passed as they are, leaving 0xFF invalid as GBK.
    t.iconAsBytes = true;
    EXPECT_FALSE(showAbout(
        t, [](QDialog& box) { box.reject(); }, false));
}

#include "AboutFormTest.moc"
