#pragma once
// The About box: created hidden on its first use, shown by the main window, hidden by its button;
// it lives until shutdown.

#include <QDialog>

class QPushButton;

class TForm_about : public QDialog {
    Q_OBJECT
public:
    explicit TForm_about(QWidget* parent = nullptr);
    QPushButton* Button1;
    void Button1Click();
};

extern TForm_about* Form_about;
// The About box, created when none exists.
TForm_about* ensureAbout();
