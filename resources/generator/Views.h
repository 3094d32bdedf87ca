#pragma once
#include "Model.h"

namespace resgen {
// CREATE VIEW statements of the summary views (表2 to 表6 of N and M, 附表2 of P).
std::vector<std::string> summaryViews();
// CREATE VIEW statements of the statistics query's per-level views (vBR3_*, vBR4_*).
std::vector<std::string> searchViews();
}
