#pragma once
// The data transfer between modules behind 获取数据: module N's statements into module M's, and
// module M's statements and summary views (with two figures of N) into module P's. Each transfer
// runs in one transaction on the user database: it happens whole or not at all.

#include <QString>

#include <functional>

namespace DataTransfer {

// The refusal text when the transfer would overwrite reported data of `targetModule`: a reported
// status row in the scope, or a reported ancestor (as withdrawal refuses). Empty when it may run.
QString refusal(const QString& targetModule, const QString& projID, bool subtree);

// N -> M. Subtree: every project whose ID begins with `projID` (of year `iYear` only when it is not
// 0); else the node's own rows of year `iYear`. `step` runs after each table pair; returns the
// number of pairs.
int transferToM(const QString& projID, int iYear, bool subtree, const std::function<void(int total)>& step = {});

// M (+N) -> P for a node of data type `sProjType` ("A", "D", "E", "F"); `batch` takes the subtree
// of an "A" or "D" node. `step` runs after each of the eighteen tables.
void transferToP(const QString& projID, const QString& sProjType, bool batch, const std::function<void()>& step = {});

} // namespace DataTransfer
