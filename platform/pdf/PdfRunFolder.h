#pragma once
// The folder of one PDF run's part files. The program's PDF work folder is a folder the user can
// save into, so a run never empties it: each run makes a private subfolder ("run-" + six random
// letters or digits), writes a mark file into it and holds a lock on it while it lives, and when
// it ends removes the part files in it, the mark and the folder. A killed run leaves its folder
// unlocked behind; the next run removes the part files of such a folder and the folder. A folder
// is taken for a run's only when its name is exactly of that form (letter case included) and it
// carries the mark, so no folder of the user's is ever touched. No other file is ever deleted.

#include <QString>

namespace vantrel {

class PdfRunFolder {
public:
    // Makes the run's folder inside `workFolder` (created when missing), after clearing the folders
    // of runs that were killed.
    explicit PdfRunFolder(const QString& workFolder);
    ~PdfRunFolder();
    PdfRunFolder(const PdfRunFolder&) = delete;
    PdfRunFolder& operator=(const PdfRunFolder&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The folder of the run's part files.
    QString path() const { return path_; }
    // Why the folder could not be made, in Chinese.
    QString error() const { return error_; }

private:
    QString path_;
    QString error_;
    int fd_ = -1;
};

// The path of the run's k-th part file in `folder`: 01.pdf, 02.pdf … 99.pdf, 100.pdf.
QString pdfPartFile(const QString& folder, int k);
// Whether `name` is the name of a part file (as pdfPartFile names them) or of its temporary copy.
bool isPdfPartFileName(const QString& name);

} // namespace vantrel
