#pragma once
// Validators of the project editor's ID parts. A code is up to three characters of 0-9 and A-Z
// without I and O (they read like 1 and 0); lower-case letters become upper case. The year part
// is up to four digits. Pasted text follows the same rules as typed text.

#include <QValidator>

class ProjectCodeValidator : public QValidator {
    Q_OBJECT
public:
    explicit ProjectCodeValidator(int maxLength, QObject* parent = nullptr) : QValidator(parent), maxLength_(maxLength) {}
    State validate(QString& input, int& pos) const override;
    static bool isCodeCharacter(QChar c);

private:
    int maxLength_;
};

class ProjectYearValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
