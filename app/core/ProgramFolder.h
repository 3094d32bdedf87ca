#pragma once
// Every path of the program is built by programPath() from the program folder and a relative path
// written the Windows way ("cell\Input\BNE.cll", "IMAGE\bg.BMP", "INITDATA\VANTRELdb.mdb").
// Separators become "/", the top folders get their one canonical spelling (InitData, UserData, cell,
// Temp, PDF, DataBackup, Receivedata, Image, Skins, Help), files inside cell, Image and Help are lower
// case, and report documents always end in ".DOC".

#include <QString>

// Normalises a relative path as described above.
QString canonicalRelativePath(const QString& relative);
// gsExePath + the canonical relative path.
QString programPath(const QString& relative);
