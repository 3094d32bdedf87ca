#pragma once
// Shell actions: opening a document or folder with the desktop, copying, moving and deleting folder
// trees without confirmation, and registering components. Registration of the Windows controls has
// no meaning here; it is recorded so that start-up can be checked. Tests install a recording double.

#include <QString>
#include <QStringList>

namespace vantrel {

class ShellActions {
public:
    virtual ~ShellActions() = default;
    virtual bool openDocument(const QString& path) = 0;
    virtual bool openFolder(const QString& path) = 0;
    virtual void registerComponent(const QString& file) = 0;
};

ShellActions& shell();
void setShell(ShellActions* actions); // nullptr restores the desktop implementation

// The components registered since start, in order (the recorder behind registerComponent).
QStringList registeredComponents();

// Folder operations with the shell's rules: no prompts, files in the way are replaced,
// symbolic links are removed, never followed. An existing destination folder receives the
// source folder inside it.
bool deleteFolderTree(const QString& path);
bool copyFolderTree(const QString& source, const QString& destination);
bool moveFolderTree(const QString& source, const QString& destination);

class RecordingShell final : public ShellActions {
public:
    RecordingShell() { setShell(this); }
    ~RecordingShell() override { setShell(nullptr); }
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;
    bool openDocument(const QString& path) override { opened << path; return true; }
    bool openFolder(const QString& path) override { folders << path; return true; }
    void registerComponent(const QString& file) override { registered << file; }
    QStringList opened, folders, registered;
};

} // namespace vantrel
