#pragma once
// The 16x16 pictures of the project trees: 0 base data, 1 a year of base data, 2 summary data or
// the root, 3 reported. Drawn in code so that every tree and the icon legend share one set.

#include <QIcon>

enum TreeIconIndex { TreeIconBase = 0, TreeIconBaseYear = 1, TreeIconSummary = 2, TreeIconReported = 3 };

QIcon treeIcon(int index);
