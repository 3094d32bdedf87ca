#pragma once
// The file names the program proposes for what it writes of one project (data package, PDF file,
// Word copy of the report text).

#include <QString>

// prefix + project ID + "_" + project name, passed through ChangeString (a name from the editor
// or from a package must not become folders or carry characters a file name cannot hold), with the
// name part shortened until the file name with `ending` fits what the program can write
// (kLongestFileName bytes in the file system's encoding). The prefix, the ID and the ending stay
// whole; the name is cut between characters, never inside one. The result has no `ending`: the
// save dialog proposes it and the command adds the ending to what the user chooses.
QString projectFileName(const QString& prefix, const QString& projID, const QString& projName, const QString& ending);
