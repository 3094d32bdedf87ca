/*
 * Builds a frameless About dialog of fixed size from AboutTexts. A sunken panel holds a scaled
 * icon, the product name, the version and build, and five caption and value rows. The web page
 * row, the e-mail row and the icon use this dialog as their event filter. A left-button release on
 * the web page row or the icon opens the web address through the desktop; on the e-mail row it
 * opens a mailto address. The icon is read only from a regular file, and the OK button accepts the
 * dialog.
 */
#include "AboutForm.h"
#include "Functions.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>
#include <sys/stat.h>
#include <unistd.h>

namespace ravl {
namespace {

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

QFont latinFont(const QFont& base, bool bold, bool underline)
{
    QFont f = base;
    // The fonts are tried in this order, so the Latin texts still get a serif face where Times New
    // Roman is not installed.
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"), QStringLiteral("serif")});
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// The picture in a regular file; anything else (a named pipe, which would block the read, a
// device, a folder) or an unreadable picture gives an empty one.
QPixmap loadPicture(const QString& file)
{
    struct stat st;
    const int fd = openRegularLocalFile(QFile::encodeName(file).toStdString(), st);
    if (fd < 0)
        return {};
    QFile picture;
    // After a successful open, AutoCloseHandle makes the QFile close the descriptor; when the open
    // fails, the descriptor is closed here instead.
    if (!picture.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QImageReader reader(&picture);
    // A failed read gives a null image, and so an empty pixmap.
    return QPixmap::fromImage(reader.read());
}

} // namespace

TfrmAbout::TfrmAbout(const AboutTexts& texts)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("关于") + texts.title);
    setFixedSize(422, 267);
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(12);
    setFont(font);
    setAutoFillBackground(true);
    QPalette background = palette();
    // The dialog's background takes the Highlight colour, so the 8-pixel margin around the panel
    // shows it; the panel gets the default palette back.
    background.setColor(QPalette::Window, background.color(QPalette::Highlight));
    setPalette(background);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlAbout"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 406, 212);
    panel->setAutoFillBackground(true);
    panel->setPalette(QPalette());

    ImgProgramIcon = addLabel(panel, "ImgProgramIcon", QString(), QRect(14, 14, 40, 40));
    ImgProgramIcon->setScaledContents(true); // the picture is stretched into the box
    if (!texts.iconFile.isEmpty())
        ImgProgramIcon->setPixmap(loadPicture(texts.iconFile));
    // The icon is filtered too, so clicking it opens the web page.
    ImgProgramIcon->installEventFilter(this);

    QLabel* product = addLabel(panel, "lblProductName", texts.productName, QRect(74, 8, 310, 42));
    QFont productFont = font;
    productFont.setBold(true);
    productFont.setPixelSize(16);
    product->setFont(productFont);
    product->setAlignment(Qt::AlignCenter);
    product->setWordWrap(true);

    addLabel(panel, "lblVersion", texts.version, QRect(74, 56, 150, 18))->setFont(latinFont(font, true, false));
    addLabel(panel, "lblBuild", texts.build, QRect(230, 56, 154, 18))->setFont(latinFont(font, true, false));

    struct Line {
        const char* caption;
        const char* name;
        QString text;
    };
    const Line lines[] = {{"版权所有: ", "lblCopyright", texts.copyright},
                          {"技术支持: ", "lblTechSuppPhone", texts.telephone},
                          {"传    真: ", "lblFax", texts.fax},
                          {"网站主页：", "lblWebPage", texts.webPage},
                          {"电子邮件: ", "lblEmail", texts.email}};
    // Rows start at y 86 and step 24, giving 86, 110, 134, 158 and 182; each 18-pixel row fits
    // inside the panel's 212-pixel height.
    int y = 86;
    for (const Line& line : lines) {
        addLabel(panel, nullptr, QString::fromUtf8(line.caption), QRect(14, y, 76, 18));
        addLabel(panel, line.name, line.text, QRect(92, y, 300, 18));
        y += 24;
    }
    // These lookups depend on the object names given in lines above.
    lblWebPage = panel->findChild<QLabel*>(QStringLiteral("lblWebPage"));
    lblEmail = panel->findChild<QLabel*>(QStringLiteral("lblEmail"));
    for (QLabel* link : {lblWebPage, lblEmail}) {
        link->setFont(latinFont(font, false, true));
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    // The tooltips use the texts as passed in, while the click handlers read the labels' current
    // text.
    lblWebPage->setToolTip(QStringLiteral("链接到 ") + texts.webPage);
    lblEmail->setToolTip(QStringLiteral("发电子邮件给 ") + texts.email);

    auto* close = new QPushButton(QStringLiteral("确定(&C)"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(334, 230, 80, 28);
    close->setDefault(true); // Enter closes; Escape closes through reject()
    close->setAutoDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Only a left-button release acts, so a press and drag that ends elsewhere still counts if
        // released over the label.
        if (watched == lblWebPage || watched == ImgProgramIcon)
            openWebPage();
        else if (watched == lblEmail)
            sendEmail();
    }
    // Every event is passed on, so the labels still receive their mouse releases.
    return QDialog::eventFilter(watched, event);
}

// The desktop opens the address; when it cannot, the box simply stays open.
void TfrmAbout::openWebPage()
{
    // Trimmed so stray blanks do not stop the address from parsing; fromUserInput gives a bare
    // host name a scheme.
    const QString address = lblWebPage->text().trimmed();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

void TfrmAbout::sendEmail()
{
    // The trimmed label text is appended to the mailto scheme as it is, with no check for empty
    // text.
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + lblEmail->text().trimmed()));
}

} // namespace ravl
