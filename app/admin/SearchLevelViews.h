#pragma once
// What the per-level views of the statistics query total. The resource generator creates the views
// vBR4_k_L and vBR3_k_L from these facts, and the query computes the same totals from them in one pass
// (the views compute each column by a subtree scan per project). Plain C++, without Qt: the
// generator includes it too.

#include <string>
#include <string_view>
#include <vector>

// The per-level view families: totals of the statistics tables as stored, and of the yearly
// statements of module N. A view is named prefix + k + "_" + level letter (k = 1 approved budget,
// 2 adjusted budget, 3 expenditure).
inline constexpr char kSearchStatisticsViews[] = "vBR4_";
inline constexpr char kSearchStatementsViews[] = "vBR3_";

// The stored rows a per-level view totals over the base projects below each project of its level:
// the tables (their totals are added) and the condition on their iYear.
struct SearchLevelSource {
    std::vector<std::string> tables;
    std::string yearCondition;
};

// The source of the views `prefix` + k: vBR4_k_L totals tBRDF0k (iYear 0); vBR3_k_L the tables k,
// k + 4 and k + 8 of tBNDF01 … 12 (approved, adjusted and spent of the three unit groups), every year.
inline SearchLevelSource searchLevelSource(std::string_view prefix, int k)
{
    const auto table = [](const char* stem, int n) { return stem + std::string(n < 10 ? "0" : "") + std::to_string(n); };
    if (prefix == kSearchStatisticsViews)
        return {{table("tBRDF", k)}, "iYear = 0"};
    return {{table("tBNDF", k), table("tBNDF", k + 4), table("tBNDF", k + 8)}, "iYear <> 0"};
}
