// Build-time checks between the sources: every bound column exists in its statement table (or is
// a column of a view or project table the binding may name), no cell is bound twice to one table.
#include "Build.h"

#include <set>

namespace resgen {

std::vector<std::string> checkModel(const Model& model) {
    std::vector<std::string> faults;
    for (const auto& tpl : model.templates) {
        std::set<std::tuple<int, int, int, std::string>> seen;
        for (const auto& b : tpl.bindings) {
            auto where = tpl.source + ": " + b.sheetName + " (" + std::to_string(b.col) + "," + std::to_string(b.row) + ") ";
            auto lt = lower(b.table);
            bool view = lt[0] == 'v' || lt == "tprojinfo";
            if (!view) {
                const TableDef* t = model.table(b.table);
                if (!t) faults.push_back(where + "unknown table " + b.table);
                else if (!t->find(b.field)) faults.push_back(where + "table " + b.table + " has no column " + b.field);
                else if (t->floating == b.fixed) faults.push_back(where + b.table + ": fixed/floating binding disagrees with the table");
            }
            if (!seen.insert({b.sheetIndex, b.row, b.col, upper(b.table)}).second)
                faults.push_back(where + "bound twice to " + b.table);
        }
    }
    return faults;
}

}  // namespace resgen
