#pragma once
// Each running program unpacks data packages into a receive folder of its own under Receivedata,
// so that two programs in one program folder (each on its own workbook) never empty or read each
// other's packages. A program holds a lock file beside its folder while it runs; the folders of
// programs that have ended are removed when another program renews its own.

#include <QString>

// This program's receive folder (Receivedata/<process id>); the lock is taken on first use.
QString ownReceiveFolder();
// Empties this program's receive folder and creates it again; removes the folders left by ended programs.
QString renewOwnReceiveFolder();
