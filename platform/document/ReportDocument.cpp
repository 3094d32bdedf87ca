#include "ReportDocument.h"

#include "ChineseText.h"
#include "HtmlShape.h"
#include "SafeFile.h"
#include "WordHtml.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>

#include <vector>

namespace vantrel::document {

namespace {

const QString kPictureScheme = QStringLiteral("vantrel-picture");

// The text of a report document: all it shows is inside it. Its pictures are resources added with
// the text; nothing else that the HTML names (a linked or imported style sheet, a background, a
// picture by a path) is ever read, so reading a file received from elsewhere opens no other file.
class ContainedText : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QString mimeOf(const QByteArray& bytes)
{
    static const QMimeDatabase db;
    const QString name = db.mimeTypeForData(bytes).name();
    return name.startsWith(QLatin1String("image/")) ? name : QStringLiteral("image/png");
}

// Decodes the file bytes: by the byte-order mark when there is one, else UTF-8 unless the file
// declares another character set (a document saved by Word in its default Chinese encoding
// declares gb2312 or gbk). False when the bytes are not text in that encoding.
bool decodeHtml(const QByteArray& content, QString* html)
{
    if (const auto bom = QStringConverter::encodingForData(content)) {
        QStringDecoder decoder(*bom);
        *html = decoder.decode(content);
        return !decoder.hasError();
    }
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_-]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(content.left(2048));
    const auto m = charsetRe.match(head);
    if (m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        if (isChineseCharset(name)) {
            bool complete = false;
            if (std::optional<QString> text = decodeChinese(content, &complete)) {
                *html = std::move(*text);
                return complete;
            }
        } else if (name != QLatin1String("utf-8")) {
            QStringDecoder decoder(name.toLatin1().constData());
            if (decoder.isValid()) {
                *html = decoder.decode(content);
                return !decoder.hasError();
            }
        }
    }
    QStringDecoder decoder(QStringConverter::Utf8);
    *html = decoder.decode(content);
    return !decoder.hasError();
}

// HTML text: empty, or beginning with a tag, and free of the control characters that only binary
// files (a Word binary document, a picture, random bytes) hold.
bool isHtmlText(const QString& html)
{
    for (const QChar c : html)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r') &&
            c != QLatin1Char('\f'))
            return false;
    const QString text = html.trimmed();
    return text.isEmpty() || text.startsWith(QLatin1Char('<'));
}

// The deepest nesting of tables in an HTML text (a table that is never closed counts as open).
int tableNesting(const QString& html)
{
    static const QRegularExpression tableRe(QStringLiteral("<\\s*(/?)\\s*table\\b"), QRegularExpression::CaseInsensitiveOption);
    int depth = 0;
    int deepest = 0;
    auto it = tableRe.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1) == 0)
            deepest = std::max(deepest, ++depth);
        else
            depth = std::max(0, depth - 1);
    }
    return deepest;
}

QString notHtmlRefusal()
{
    return QStringLiteral("它不是HTML格式的文本文件（例如Word二进制文档或已损坏的文件）");
}

QString fileSizeRefusal()
{
    return QStringLiteral("文件大于%1 MB，编辑器无法在合理的时间和内存内排版").arg(ReportDocument::kMaxFileBytes / (1024 * 1024));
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

// Our own files hold the text in the page's section and in a division that carries the body's
// font (toFileContent). Qt's reader makes two paragraphs of an empty first paragraph inside a
// division, one more with every save, so the text is read without that frame: the inside of the
// division, whose style goes to the body (`bodyStyle`, as written). Other HTML is left as it is.
QString unwrapFrame(const QString& body, QString* bodyStyle)
{
    static const QString open = QLatin1String(kWordHtmlMarker) + QStringLiteral("\n<div style=\"");
    static const QString close = QStringLiteral("</div>\n</div>\n");
    const qsizetype start = body.indexOf(open);
    if (start < 0 || !QStringView(body).left(start).trimmed().isEmpty() || !body.endsWith(close))
        return body;
    const qsizetype styleStart = start + open.size();
    const qsizetype styleEnd = body.indexOf(QLatin1String("\">"), styleStart);
    if (styleEnd < 0 || styleEnd + 2 > body.size() - close.size())
        return body;
    *bodyStyle = body.mid(styleStart, styleEnd - styleStart);
    return body.mid(styleEnd + 2, body.size() - close.size() - styleEnd - 2);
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

// `html` with the source of every picture given as a data URL replaced by what `name` makes of
// the match (captures: 2 the type, 3 ";base64" or empty, 4 the payload).
template <typename Name>
QString replaceDataPictures(const QString& html, Name name)
{
    static const QRegularExpression dataRe(QStringLiteral("src\\s*=\\s*([\"'])data:([^;,\"']*)(;base64)?,([^\"']*)\\1"),
                                           QRegularExpression::CaseInsensitiveOption);
    return replaceMatches(
        html, dataRe, [&](const QRegularExpressionMatch& m) { return QStringLiteral("src=\"") + name(m) + QLatin1Char('"'); });
}

// Why the editor would not lay out the body of a file in reasonable time and memory; empty when
// it would. `body` holds its `pictures` by name (their bytes left out).
QString layoutRefusal(const QString& body, int pictures)
{
    using Limits = ReportDocument;
    const HtmlShape shape = measureHtml(body, Limits::kMaxNesting);
    QString what;
    if (shape.depth > Limits::kMaxNesting)
        what = QStringLiteral("元素嵌套超过%1层").arg(Limits::kMaxNesting);
    else if (tableNesting(body) > Limits::kMaxTableNesting)
        what = QStringLiteral("表格嵌套超过%1层").arg(Limits::kMaxTableNesting);
    else if (pictures > Limits::kMaxPictures)
        what = QStringLiteral("图片超过%1幅").arg(Limits::kMaxPictures);
    else if (shape.styleSheets > Limits::kMaxStyleSheets)
        what = QStringLiteral("样式表超过%1个").arg(Limits::kMaxStyleSheets);
    else if (body.size() > Limits::kMaxTextChars)
        return QStringLiteral("其中的文字超过%1万字符（不含图片），编辑器无法在合理的时间和内存内排版")
            .arg(Limits::kMaxTextChars / 10000);
    else
        return QString();
    return QStringLiteral("其中的") + what + QStringLiteral("，编辑器无法在合理的时间内排版");
}

// The same for a body whose pictures are still data URLs: measured with the names the reader gives
// them, before any picture is decoded.
QString bodyRefusal(const QString& body)
{
    int pictures = 0;
    const QString named = replaceDataPictures(
        body, [&](const QRegularExpressionMatch&) { return kPictureScheme + QLatin1Char(':') + QString::number(++pictures); });
    return layoutRefusal(named, pictures);
}

// Drops every picture that is not inside the document: images, backgrounds of tables and cells
// and style sheet addresses named by a path would be read from the local disk and shown, and an
// image's bytes embedded on the next save.
QString dropOutsidePictures(const QString& html)
{
    static const QRegularExpression tagRe(QStringLiteral("<([A-Za-z][A-Za-z0-9]*)\\b[^>]*>"));
    static const QRegularExpression ownRe(QStringLiteral("\\bsrc=\"") + kPictureScheme + QLatin1Char(':'));
    static const QRegularExpression backgroundRe(QStringLiteral("\\sbackground\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression urlRe(QStringLiteral("\\burl\\s*\\([^)]*\\)"), QRegularExpression::CaseInsensitiveOption);
    return replaceMatches(html, tagRe, [](const QRegularExpressionMatch& m) {
        QString tag = m.captured(0);
        if (m.captured(1).compare(QLatin1String("img"), Qt::CaseInsensitive) == 0 && !ownRe.match(tag).hasMatch())
            return QString();
        tag.remove(backgroundRe);
        tag.replace(urlRe, QStringLiteral("none"));
        return tag;
    });
}

// Lengths in points become pixels of the layout (96 per inch) in every style attribute but the
// font's: Qt's reader takes "24pt" in an indent or a margin as 0, so the templates' indents and
// heading margins would be lost, while the sizes of fonts it reads in points.
QString pointLengthsToPixels(const QString& html)
{
    static const QRegularExpression styleRe(QStringLiteral("(\\bstyle\\s*=\\s*)([\"'])(.*?)\\2"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression pointRe(QStringLiteral("(-?\\d*\\.?\\d+)pt\\b"), QRegularExpression::CaseInsensitiveOption);
    return replaceMatches(html, styleRe, [](const QRegularExpressionMatch& m) {
        QStringList declarations = m.captured(3).split(QLatin1Char(';'));
        for (QString& d : declarations) {
            if (d.trimmed().startsWith(QLatin1String("font"), Qt::CaseInsensitive) || !d.contains(pointRe))
                continue;
            d = replaceMatches(d, pointRe, [](const QRegularExpressionMatch& p) {
                return QString::number(p.captured(1).toDouble() * 96.0 / 72.0, 'g', 6) + QStringLiteral("px");
            });
        }
        return m.captured(1) + m.captured(2) + declarations.join(QLatin1Char(';')) + m.captured(2);
    });
}

// Stands in the text for a blank that a folding reader would drop, while the HTML is written; a
// noncharacter, so it is never part of a document's own text (U+FDD0 and U+FDD1 are taken: the
// text document marks its frames with them).
constexpr QChar kRunBlank(0xFDEF);

// The positions of the blanks a reader that folds white space would drop: every blank of a run but
// its last, and a blank at the start or the end of a line.
std::vector<int> foldedBlanks(const QTextDocument& text)
{
    std::vector<int> positions;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        const QString s = b.text();
        const auto lineEdge = [&](qsizetype i) { return i < 0 || i >= s.size() || s[i] == QChar::LineSeparator; };
        for (qsizetype i = 0; i < s.size(); ++i)
            if (s[i] == QLatin1Char(' ') && (lineEdge(i - 1) || lineEdge(i + 1) || s[i + 1] == QLatin1Char(' ')))
                positions.push_back(b.position() + int(i));
    }
    return positions;
}

// The document's HTML with those blanks written as no-break spaces in space-run spans.
QString htmlKeepingBlanks(const QTextDocument& text)
{
    if (foldedBlanks(text).empty())
        return text.toHtml();
    const std::unique_ptr<QTextDocument> copy(text.clone());
    copy->setUndoRedoEnabled(false);
    const std::vector<int> positions = foldedBlanks(*copy);
    QTextCursor cursor(copy.get());
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        cursor.setPosition(*it);
        cursor.setPosition(*it + 1, QTextCursor::KeepAnchor);
        cursor.insertText(QString(kRunBlank), cursor.charFormat());
    }
    static const QRegularExpression runRe(QString(kRunBlank) + QLatin1Char('+'));
    return replaceMatches(copy->toHtml(), runRe, [](const QRegularExpressionMatch& m) {
        return QStringLiteral("<span style=\"") + QLatin1String(kSpaceRunStyle) + QStringLiteral("\">") +
               QStringLiteral("&nbsp;").repeated(m.capturedLength()) + QStringLiteral("</span>");
    });
}

// Control characters that a text may hold (a paste brings the vertical tab of another word
// processor's line break) are written as character references: the file stays HTML text, which
// the reader takes, and the reader turns them back into the characters.
QString referenceControls(const QString& html)
{
    static const QRegularExpression controlRe(QStringLiteral("[\\x{0}-\\x{8}\\x{B}\\x{E}-\\x{1F}]"));
    return replaceMatches(html, controlRe, [](const QRegularExpressionMatch& m) {
        return QStringLiteral("&#%1;").arg(m.capturedView(0).front().unicode());
    });
}

// Space-run spans become the plain blanks they stand for (read where blanks are kept as typed).
QString plainSpaceRuns(const QString& html)
{
    static const QRegularExpression spanRe(
        QStringLiteral("<span\\s+style\\s*=\\s*([\"'])\\s*mso-spacerun\\s*:\\s*yes\\s*;?\\s*\\1\\s*>"
                       "((?:&nbsp;|&#160;|&#x[aA]0;|\\x{00A0}| )*)</span>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blankRe(QStringLiteral("&nbsp;|&#160;|&#x[aA]0;|\\x{00A0}"),
                                            QRegularExpression::CaseInsensitiveOption);
    return replaceMatches(html, spanRe,
                          [](const QRegularExpressionMatch& m) { return m.captured(2).replace(blankRe, QStringLiteral(" ")); });
}

} // namespace

ReportDocument::ReportDocument() { resetText(); }
ReportDocument::~ReportDocument() = default;

QString ReportDocument::defaultFontFamily() { return QStringLiteral("宋体"); }

void ReportDocument::resetText()
{
    if (!text_)
        text_ = std::make_unique<ContainedText>();
    text_->clear();
    QFont font(defaultFontFamily());
    font.setPointSizeF(kDefaultFontPointSize);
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
    return replaceDataPictures(html, [this](const QRegularExpressionMatch& m) {
        const QByteArray payload = m.captured(4).toLatin1();
        const QByteArray bytes = m.captured(3).isEmpty() ? QByteArray::fromPercentEncoding(payload)
                                                         : QByteArray::fromBase64(payload);
        return addPicture(bytes, m.captured(2)).toString();
    });
}

std::vector<std::pair<int, int>> ReportDocument::foreignImages(const QTextDocument& text) const
{
    std::vector<std::pair<int, int>> foreign;
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat() && !pictures_.contains(f.charFormat().toImageFormat().name()))
                foreign.emplace_back(f.position(), f.length());
        }
    }
    return foreign;
}

// Takes out every image of the text that is not one of the document's pictures: for an image
// without a resource, Qt's layout reads the file its name gives. The file's own pictures are all
// resources; only HTML naming a picture elsewhere (by any attribute) leaves such an image.
void ReportDocument::dropForeignImages()
{
    const std::vector<std::pair<int, int>> foreign = foreignImages(*text_);
    if (foreign.empty())
        return;
    text_->setUndoRedoEnabled(false); // no undo brings them back
    QTextCursor cursor(text_.get());
    for (auto it = foreign.rbegin(); it != foreign.rend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    text_->setUndoRedoEnabled(true);
}

QTextDocumentFragment ReportDocument::fragmentFromHtml(const QString& html)
{
    // Read with this document's rules (nothing is loaded), into a text that is never laid out.
    QTextDocument pasted;
    QTextCursor cursor(&pasted);
    cursor.insertFragment(QTextDocumentFragment::fromHtml(html, text_.get()));
    const std::vector<std::pair<int, int>> foreign = foreignImages(pasted);
    for (auto it = foreign.rbegin(); it != foreign.rend(); ++it) {
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        const QUrl url(format.name());
        const QFileInfo file(url.isLocalFile() ? url.toLocalFile() : format.name());
        QByteArray bytes;
        // Only a plain file of this computer: a pipe or a device would hold the paste.
        if (file.isAbsolute() && file.isFile() && file.size() <= kMaxFileBytes) {
            QFile f(file.filePath());
            if (f.open(QIODevice::ReadOnly))
                bytes = f.readAll();
        }
        if (QImage picture; picture.loadFromData(bytes)) {
            format.setName(addPicture(bytes).toString());
            cursor.setCharFormat(format);
        } else {
            cursor.removeSelectedText();
        }
    }
    return QTextDocumentFragment(&pasted);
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
    QString body = bodyOf(htmlKeepingBlanks(*text_), &bodyStyle);
    body = referenceControls(embedPictures(body));
    QByteArray out = QByteArray::fromStdString(wordHtmlHead());
    // The body's own font stays with the text, so the three readers show the same font.
    out += "<div style=\"" + bodyStyle.toHtmlEscaped().toUtf8() + "\">";
    out += body.toUtf8();
    out += "</div>\n";
    out += kWordHtmlTail;
    return out;
}

bool ReportDocument::setFileContent(const QByteArray& content, QString* error)
{
    clear();
    const auto refuse = [&](const QString& reason) {
        clear();
        if (error)
            *error = reason;
        return false;
    };
    QString html;
    if (!decodeHtml(content, &html) || !isHtmlText(html))
        return refuse(notHtmlRefusal());
    // Qt's reader drops the head: the frame's style sheet is applied by the document itself.
    QString body = bodyOf(html);
    if (const QString reason = bodyRefusal(body); !reason.isEmpty())
        return refuse(reason);
    body = extractPictures(body);
    // Spaces and tabs in our own files are what the user typed (Qt's reader would fold them); other
    // HTML, and HTML pasted later, keeps the usual white-space rule.
    QString bodyStyle;
    if (html.contains(QLatin1String(kWordHtmlMarker))) {
        body = plainSpaceRuns(unwrapFrame(body, &bodyStyle));
        text_->setDefaultStyleSheet(QLatin1String(kKeptWhiteSpaceRule));
    }
    text_->setHtml(QStringLiteral("<html><body style=\"") + bodyStyle + QStringLiteral("\">") +
                   pointLengthsToPixels(dropOutsidePictures(body)) + QStringLiteral("</body></html>"));
    text_->setDefaultStyleSheet(QString());
    dropForeignImages();
    text_->setModified(false);
    return true;
}

// Reads a file into the document; false with the bare reason when it cannot be read or is refused.
bool ReportDocument::read(const QString& path, QString* reason)
{
    const auto refuse = [&](const QString& why) {
        clear();
        if (reason)
            *reason = why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    if (file.size() > kMaxFileBytes)
        return refuse(fileSizeRefusal());
    return setFileContent(file.readAll(), reason);
}

bool ReportDocument::load(const QString& path, QString* error)
{
    QString reason;
    if (read(path, &reason))
        return true;
    if (error)
        *error = QStringLiteral("无法打开报告文本“%1”：%2。文件未作任何改动。").arg(path, reason);
    return false;
}

bool ReportDocument::opens(const QString& path, QString* reason)
{
    ReportDocument probe;
    return probe.read(path, reason);
}

// Why the reader would refuse a file of this content; empty when it opens it. The reader's own
// measures: the body with the pictures by the names it gives them.
QString ReportDocument::refusalOf(const QByteArray& content)
{
    if (content.size() > kMaxFileBytes)
        return fileSizeRefusal();
    QString html;
    if (!decodeHtml(content, &html) || !isHtmlText(html))
        return notHtmlRefusal();
    return bodyRefusal(bodyOf(html));
}

// A content the reader would refuse is not written: what is saved opens again.
bool ReportDocument::save(const QString& path, QString* error) const
{
    const QByteArray content = toFileContent();
    if (const QString reason = refusalOf(content); !reason.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法保存报告文本“%1”：%2，保存后将无法再打开。文件未作任何改动。").arg(path, reason);
        return false;
    }
    return vantrel::writeFileSafely(path, content, error);
}

} // namespace vantrel::document
