#pragma once
// The data module: the two database connections of the whole run, `cn` on the current workbook's
// user database and `cnLib` on the library database, each with a command and a shared dataset.

#include "Database.h"
#include "WorkbookLock.h"

#include <QObject>

class TDatam : public QObject {
    Q_OBJECT
public:
    explicit TDatam(QObject* parent = nullptr);
    ~TDatam() override;

    vantrel::db::Connection cn;
    vantrel::db::Command cm{&cn};
    vantrel::db::DataSet rs{&cn};
    vantrel::db::Connection cnLib;
    vantrel::db::Command cmLib{&cnLib};
    vantrel::db::DataSet rsLib{&cnLib};
    // Held while `cn` is on a workbook: no second program works on the same workbook.
    WorkbookLock workbookLock;

    // Creation: program folder, error log path, settings, both connections, the server-address step.
    // `programFolder` is the folder of the running executable (tests pass a temporary folder).
    void DataModuleCreate(const QString& programFolder);
    void DataModuleDestroy();
    // A whole number from 1 to iSvrNum, drawn at random (1 for iSvrNum < 1).
    int GetRadomSvrAdrr(int iSvrNum);
};

extern TDatam* Datam;
