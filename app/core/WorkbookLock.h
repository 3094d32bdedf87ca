#pragma once
// One program per workbook: while a workbook is logged in, its program holds an exclusive lock on
// a lock file beside the workbook's database. The lock is released when the program switches to
// another workbook or ends; the system releases it when the program crashes.

#include <QString>

class WorkbookLock {
public:
    WorkbookLock() = default;
    ~WorkbookLock() { release(); }
    WorkbookLock(const WorkbookLock&) = delete;
    WorkbookLock& operator=(const WorkbookLock&) = delete;
    WorkbookLock(WorkbookLock&& other) noexcept;
    WorkbookLock& operator=(WorkbookLock&& other) noexcept;

    // Takes the lock of the workbook folder `folder`; on refusal returns false and says why in
    // `error` (another program holds it, or the folder cannot hold a lock file).
    bool acquire(const QString& folder, const QString& workbook, QString& error);
    void release();
    bool held() const { return fd_ >= 0; }
    QString folder() const { return folder_; }

    // The lock file's name in a workbook folder.
    static QString fileName();

private:
    int fd_ = -1;
    QString folder_;
};
