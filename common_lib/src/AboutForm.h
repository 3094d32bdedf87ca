#pragma once
// The library's About box: a borderless, fixed-size window filled with the host program's texts.

#include <QDialog>
#include <QString>

class QLabel;

namespace ravl {

struct AboutTexts {
    QString title, productName, version, build, copyright, telephone, fax, webPage, email;
    QString iconFile; // a picture file; empty, unreadable or not a regular file leaves the icon blank
};

class TfrmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(const AboutTexts& texts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openWebPage();
    void sendEmail();

    QLabel* ImgProgramIcon = nullptr;
    QLabel* lblWebPage = nullptr;
    QLabel* lblEmail = nullptr;
};

} // namespace ravl
