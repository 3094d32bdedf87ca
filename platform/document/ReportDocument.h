#pragma once
// A report document apart from any widget: its text (a QTextDocument), the pictures it holds, and
// the one file format (WordHtml.h). Loading accepts our own files and other HTML; saving writes the
// whole file to a temporary file beside the target and renames it, so a failed save never leaves
// half a document.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>

class QImage;
class QTextDocument;

namespace vantrel::document {

class ReportDocument {
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    QTextDocument& text() { return *text_; }
    const QTextDocument& text() const { return *text_; }

    // Reads a file; false with `error` set when it cannot be read (the document is then empty).
    bool load(const QString& path, QString* error = nullptr);
    // Writes the whole document to `path` (temporary file, then rename); false with `error` set.
    bool save(const QString& path, QString* error = nullptr) const;

    // The file content and its parsing, for callers that hold the bytes.
    QByteArray toFileContent() const;
    void setFileContent(const QByteArray& content);
    void clear();

    // Adds a picture (the file's bytes, e.g. PNG or BMP) to the document's resources and returns
    // the name under which an image of the text refers to it. The bytes are kept as they are, so
    // that a picture survives any number of saves unchanged.
    QUrl addPicture(const QByteArray& bytes, const QString& mimeType = QString());
    int pictureCount() const { return static_cast<int>(pictures_.size()); }

    // The font family the documents are written in.
    static QString defaultFontFamily();

private:
    struct Picture {
        QString mimeType;
        QByteArray bytes;
    };
    QString embedPictures(const QString& html) const;
    QString extractPictures(const QString& html);
    void resetText();

    std::unique_ptr<QTextDocument> text_;
    QHash<QString, Picture> pictures_;
    int nextPicture_ = 1;
};

} // namespace vantrel::document
