#include "ReportDocument.h"

#include "SafeFile.h"
#include "WordHtml.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVariant>

namespace vantrel::document {

namespace {

const QString kPictureScheme = QStringLiteral("vantrel-picture");

QString mimeOf(const QByteArray& bytes)
{
    static const QMimeDatabase db;
    const QString name = db.mimeTypeForData(bytes).name();
    return name.startsWith(QLatin1String("image/")) ? name : QStringLiteral("image/png");
}

// Decodes the file bytes: UTF-8 unless the file declares another character set (a document saved
// by Word in its default Chinese encoding declares gb2312 or gbk).
QString decodeHtml(const QByteArray& content)
{
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(content.left(2048));
    const auto m = charsetRe.match(head);
    if (m.hasMatch()) {
        QString name = m.captured(1).toLower();
        if (name == QLatin1String("gb2312") || name == QLatin1String("gbk"))
            name = QStringLiteral("GB18030");
        if (name != QLatin1String("utf-8")) {
            QStringDecoder decoder(name.toLatin1().constData());
            if (decoder.isValid())
                return decoder.decode(content);
        }
    }
    return QString::fromUtf8(content);
}

// The part of an HTML text between <body ...> and </body>.
QString bodyOf(const QString& html, QString* bodyStyle = nullptr)
{
    static const QRegularExpression bodyRe(QStringLiteral("<body([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    const auto m = bodyRe.match(html);
    if (!m.hasMatch())
        return html;
    if (bodyStyle) {
        static const QRegularExpression styleRe(QStringLiteral("style=\"([^\"]*)\""));
        const auto s = styleRe.match(m.captured(1));
        *bodyStyle = s.hasMatch() ? s.captured(1) : QString();
    }
    const int start = m.capturedEnd();
    const int end = html.lastIndexOf(QLatin1String("</body>"), -1, Qt::CaseInsensitive);
    return html.mid(start, end < 0 ? -1 : end - start);
}

// `text` with every match of `re` replaced by what `replacement` makes of it.
template <typename Replacement>
QString replaceMatches(const QString& text, const QRegularExpression& re, Replacement replacement)
{
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replacement(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

ReportDocument::ReportDocument() { resetText(); }
ReportDocument::~ReportDocument() = default;

QString ReportDocument::defaultFontFamily() { return QStringLiteral("宋体"); }

void ReportDocument::resetText()
{
    if (!text_)
        text_ = std::make_unique<QTextDocument>();
    text_->clear();
    QFont font(defaultFontFamily());
    font.setPointSizeF(12);
    text_->setDefaultFont(font);
    text_->setUndoRedoEnabled(true);
}

void ReportDocument::clear()
{
    resetText();
    pictures_.clear();
    nextPicture_ = 1;
    text_->setModified(false);
}

QUrl ReportDocument::addPicture(const QByteArray& bytes, const QString& mimeType)
{
    const QString name = kPictureScheme + QLatin1Char(':') + QString::number(nextPicture_++);
    Picture picture{mimeType.isEmpty() ? mimeOf(bytes) : mimeType, bytes};
    QImage image;
    image.loadFromData(bytes);
    text_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    pictures_.insert(name, std::move(picture));
    return QUrl(name);
}

// Replaces every data URL of the HTML by a resource name of this document.
QString ReportDocument::extractPictures(const QString& html)
{
    static const QRegularExpression dataRe(QStringLiteral("src\\s*=\\s*([\"'])data:([^;,\"']*)(;base64)?,([^\"']*)\\1"),
                                           QRegularExpression::CaseInsensitiveOption);
    return replaceMatches(html, dataRe, [this](const QRegularExpressionMatch& m) -> QString {
        const QByteArray payload = m.captured(4).toLatin1();
        const QByteArray bytes = m.captured(3).isEmpty() ? QByteArray::fromPercentEncoding(payload)
                                                         : QByteArray::fromBase64(payload);
        const QUrl url = addPicture(bytes, m.captured(2));
        return QStringLiteral("src=\"") + url.toString() + QLatin1Char('"');
    });
}

// Replaces every resource name by a data URL with the picture's bytes. A picture that came in
// another way (pasted from another program) is written as PNG.
QString ReportDocument::embedPictures(const QString& html) const
{
    static const QRegularExpression srcRe(QStringLiteral("src=\"([^\"]*)\""));
    return replaceMatches(html, srcRe, [this](const QRegularExpressionMatch& m) -> QString {
        const QString name = m.captured(1);
        QByteArray bytes;
        QString mime;
        if (const auto p = pictures_.constFind(name); p != pictures_.constEnd()) {
            bytes = p->bytes;
            mime = p->mimeType;
        } else if (!name.startsWith(QLatin1String("data:"))) {
            const QVariant res = text_->resource(QTextDocument::ImageResource, QUrl(name));
            QImage image = res.value<QImage>();
            if (image.isNull() && res.canConvert<QByteArray>())
                image.loadFromData(res.toByteArray());
            if (!image.isNull()) {
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                mime = QStringLiteral("image/png");
            }
        }
        if (bytes.isEmpty())
            return m.captured(0);
        return QStringLiteral("src=\"data:") + mime + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64()) +
               QLatin1Char('"');
    });
}

QByteArray ReportDocument::toFileContent() const
{
    QString bodyStyle;
    QString body = bodyOf(text_->toHtml(), &bodyStyle);
    body = embedPictures(body);
    QByteArray out(kWordHtmlHead);
    // The body's own font stays with the text, so the three readers show the same font.
    out += "<div style=\"" + bodyStyle.toHtmlEscaped().toUtf8() + "\">";
    out += body.toUtf8();
    out += "</div>\n";
    out += kWordHtmlTail;
    return out;
}

void ReportDocument::setFileContent(const QByteArray& content)
{
    clear();
    QString html = decodeHtml(content);
    // Qt's reader drops the head: the frame's style sheet is applied by the document itself.
    QString body = bodyOf(html);
    body = extractPictures(body);
    text_->setHtml(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
    text_->setModified(false);
}

bool ReportDocument::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        clear();
        if (error)
            *error = QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString());
        return false;
    }
    setFileContent(file.readAll());
    return true;
}

bool ReportDocument::save(const QString& path, QString* error) const
{
    return vantrel::writeFileSafely(path, toFileContent(), error);
}

} // namespace vantrel::document
