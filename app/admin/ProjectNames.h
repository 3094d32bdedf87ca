#pragma once
// The rule for a project's name, the same for a name typed into the project editor and a name that
// a data package brings: at most 100 characters, not empty, stored trimmed and passed through
// ChangeString, no control characters, and every character one that the administration filter can
// look up.

#include <QString>

// The longest name the project editor takes.
constexpr int kMaxProjNameLength = 100;

// The name the editor stores for a typed name: trimmed, then passed through ChangeString.
QString storedProjName(const QString& typed);

// Why `name` cannot be a project's name, as the editor says it; empty when it can. The name is
// taken as it stands: a name that storedProjName() would still change is the caller's to judge.
QString projNameFault(const QString& name);

// Whether `name` is a name the editor could have stored: one it accepts and leaves unchanged.
bool isStoredProjName(const QString& name);
