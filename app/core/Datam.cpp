/*
 * Implements the data module's start-up and shutdown. DataModuleCreate sets the program folder and
 * error log path, reads the database and package passwords from Setup.ini (falling back to
 * built-in defaults), and opens the template connection `cn` and the library connection `cnLib`.
 * If a ConnectTemp marker file is present, it then copies a randomly chosen address from
 * tServerItems into tServerSetup. DataModuleDestroy closes the datasets, then the connections,
 * then releases the workbook lock; the destructor calls it.
 */
#include "Datam.h"

#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

TDatam* Datam = nullptr;

TDatam::TDatam(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("Datam"));
    cm.setCommandTimeout(600);
}

TDatam::~TDatam() { DataModuleDestroy(); }

void TDatam::DataModuleCreate(const QString& programFolder)
{
    gsExePath = QDir(programFolder).absolutePath();
    // The trailing slash lets later code build paths by plain concatenation: "C:/App" becomes
    // "C:/App/", and the log becomes "C:/App/" + gsProgramName + "Err.log".
    if (!gsExePath.endsWith(QLatin1Char('/')))
        gsExePath += QLatin1Char('/');
    gsErrLogFile = gsExePath + gsProgramName + QStringLiteral("Err.log");

    const vantrel::IniFile setup(programPath(QStringLiteral("Setup.ini")));
    gsDBPassword = setup.readString(QStringLiteral("Security"), QStringLiteral("DBPassword"));
    gsZipPassword = setup.readString(QStringLiteral("Security"), QStringLiteral("ZipPassword"));
    // An empty value read from the settings counts as unset, so the built-in default applies.
    if (gsDBPassword.isEmpty())
        gsDBPassword = gsDBPasswordDefault;
    if (gsZipPassword.isEmpty())
        gsZipPassword = gsZipPasswordDefault;

    // A connection that cannot be opened stops creation at that step; start-up goes on with it closed.
    try {
        // Connections that are already open are left as they are, so calling this again does not
        // reopen them.
        if (!cn.connected()) {
            cn.setDatabaseFile(programPath(QStringLiteral("InitData/")) + gsDBFileName);
            // The template is rarely used before a workbook is chosen: its schema is read on first use.
            cn.setConnected(true, vantrel::db::Connection::OpenCheck::Header);
        }
        if (!cnLib.connected()) {
            cnLib.setDatabaseFile(programPath(QStringLiteral("InitData/")) + gsLibDBFileName);
            cnLib.setConnected(true);
        }
    } catch (...) {
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, userErrorText(std::current_exception()));
        return;
    }

    // The server-address step runs only while this marker file exists.
    const QString marker = programPath(QStringLiteral("ConnectTemp"));
    if (!QFile::exists(marker))
        return;
    try {
        rsLib.open(QStringLiteral("select * from tServerItems"));
        // With no rows, k is 1; moving to record 1 then leaves the dataset at eof, and an empty
        // address is written. With 3 rows, k is drawn from 1 to 3.
        const int k = rsLib.recordCount() == 0 ? 1 : GetRadomSvrAdrr(rsLib.recordCount());
        rsLib.moveToRecord(k);
        const QString address = rsLib.eof() ? QString() : rsLib.asString(QStringLiteral("sServerAddr"));
        rsLib.close();
        cmLib.setCommandText(QStringLiteral("Update tServerSetup Set sServerAddr=") + vantrel::db::quoted(address));
        cmLib.execute();
        // The marker is removed only after the update has succeeded, so a failure leaves the step
        // pending.
        QFile::remove(marker);
    } catch (...) {
        // The marker stays, so the step is tried again at the next start.
        rsLib.close();
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, userErrorText(std::current_exception()));
    }
}

void TDatam::DataModuleDestroy()
{
    // Each dataset is closed before the connection it reads through.
    rs.close();
    rsLib.close();
    cn.close();
    cnLib.close();
    workbookLock.release();
}

int TDatam::GetRadomSvrAdrr(int iSvrNum)
{
    if (iSvrNum < 1)
        return 1;
    const int r = static_cast<int>(QRandomGenerator::global()->bounded(10000));
    // r ranges over 0..9999, so r/10000 lies in [0,1). For iSvrNum 3: r 6667 gives 2.0001,
    // truncated to 2, plus 1, which is 3; r 0 gives 1. The result therefore stays between 1 and
    // iSvrNum.
    return static_cast<int>(static_cast<double>(r) / 10000.0 * iSvrNum) + 1;
}
