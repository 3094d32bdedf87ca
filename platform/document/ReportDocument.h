#pragma once
// A report document apart from any widget: its text (a QTextDocument), the pictures it holds, and
// the one file format (WordHtml.h). Loading accepts our own files and other HTML; saving writes the
// whole file to a temporary file beside the target and renames it, so a failed save never leaves
// half a document. Nothing outside the file is ever read: pictures come from inside it, and what
// the HTML names elsewhere (style sheets, backgrounds, pictures by a path) is left out.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

class QImage;
class QTextDocument;
class QTextDocumentFragment;

namespace vantrel::document {

class ReportDocument {
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    QTextDocument& text() { return *text_; }
    const QTextDocument& text() const { return *text_; }

    // Reads a file; false with `error` set when it cannot be read or is refused (the document is
    // then empty). Refused are files that are not HTML text and files the editor cannot lay out in
    // reasonable time and memory (the limits below); the file itself is never touched.
    bool load(const QString& path, QString* error = nullptr);
    // Whether the editor opens the file, by the same checks as load(); the reason (without the
    // path) when it does not. Used before a file is taken in from elsewhere.
    static bool opens(const QString& path, QString* reason = nullptr);
    // Writes the whole document to `path` (temporary file, then rename); false with `error` set.
    // A document that load() would refuse (beyond the limits below) is not written.
    bool save(const QString& path, QString* error = nullptr) const;

    // The file content and its parsing, for callers that hold the bytes. A refused content leaves
    // the document empty and gives false with `error` set.
    QByteArray toFileContent() const;
    bool setFileContent(const QByteArray& content, QString* error = nullptr);
    void clear();

    // Adds a picture (the file's bytes, e.g. PNG or BMP) to the document's resources and returns
    // the name under which an image of the text refers to it. The bytes are kept as they are, so
    // that a picture survives any number of saves unchanged.
    QUrl addPicture(const QByteArray& bytes, const QString& mimeType = QString());
    int pictureCount() const { return static_cast<int>(pictures_.size()); }
    // HTML pasted from another program, as a fragment of this document's text: a picture it names
    // by a local file is read once and becomes one of the document's pictures, as an inserted one
    // does; any other picture it names is left out.
    QTextDocumentFragment fragmentFromHtml(const QString& html);

    // The font family the documents are written in, and its size in points.
    static QString defaultFontFamily();
    static constexpr double kDefaultFontPointSize = 12;

    // What the editor lays out in reasonable time and memory: the layout's cost doubles with every
    // level of tables inside tables; the reader's grows with the square of the nesting, of the
    // pictures in a paragraph and of the style sheets; opening and laying out grow in step with
    // the text (bench/DocumentBench.cpp: about 1.3 s per million characters of dense tables, 225
    // pages at 7.1 million), so the text's limit leaves some 250 pages of dense tables. Saving
    // refuses beyond these limits, so that every saved text opens again.
    static constexpr int kMaxTableNesting = 8;
    static constexpr int kMaxNesting = 100;                     // elements of any kind inside one another
    static constexpr int kMaxPictures = 1000;                   // each costs the layout of its paragraph time for every other
    static constexpr int kMaxStyleSheets = 50;                  // each is matched against every element after it
    static constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024; // the whole file, pictures included
    static constexpr qsizetype kMaxTextChars = 8000000;         // the text and its markup, pictures left out

private:
    struct Picture {
        QString mimeType;
        QByteArray bytes;
    };
    QString embedPictures(const QString& html) const;
    QString extractPictures(const QString& html);
    void dropForeignImages();
    // The images of `text` that are not pictures of this document: position and length of each run.
    std::vector<std::pair<int, int>> foreignImages(const QTextDocument& text) const;
    static QString refusalOf(const QByteArray& content);
    void resetText();
    bool read(const QString& path, QString* reason);

    std::unique_ptr<QTextDocument> text_;
    QHash<QString, Picture> pictures_;
    int nextPicture_ = 1;
};

} // namespace vantrel::document
