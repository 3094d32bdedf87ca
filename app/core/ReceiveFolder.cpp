#include "ReceiveFolder.h"

#include "ProgramFolder.h"
#include "ShellActions.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>

#include <memory>

namespace {

struct HeldLock {
    QString root;
    std::unique_ptr<QLockFile> lock;
};

HeldLock& heldLock()
{
    static HeldLock held;
    return held;
}

QString ownName()
{
    return QString::number(QCoreApplication::applicationPid());
}

} // namespace

QString ownReceiveFolder()
{
    const QString root = programPath(QStringLiteral("Receivedata"));
    HeldLock& held = heldLock();
    if (held.root != root || !held.lock || !held.lock->isLocked()) {
        QDir().mkpath(root);
        held.root = root;
        held.lock = std::make_unique<QLockFile>(root + QLatin1Char('/') + ownName() + QStringLiteral(".lock"));
        held.lock->setStaleLockTime(0);
        held.lock->tryLock(0);
    }
    return root + QLatin1Char('/') + ownName();
}

QString renewOwnReceiveFolder()
{
    const QString folder = ownReceiveFolder();
    const QString root = heldLock().root;
    // The one folder delete of the program: an entry that is a link is removed, never followed.
    vantrel::deleteFolderTree(folder);
    // A folder whose lock can be taken belongs to a program that has ended.
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name == ownName())
            continue;
        QLockFile other(root + QLatin1Char('/') + name + QStringLiteral(".lock"));
        other.setStaleLockTime(0);
        if (other.tryLock(0)) {
            vantrel::deleteFolderTree(root + QLatin1Char('/') + name);
            other.unlock();
        }
    }
    QDir().mkpath(folder);
    return folder;
}
