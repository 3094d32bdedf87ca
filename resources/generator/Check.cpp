// Build-time checks between the sources: every bound column exists in its statement table (or is
// a column of a view or project table the binding may name), a date cell binds a date column and
// only it, no cell is bound twice to one table.
#include "Build.h"

#include <set>

namespace resgen {

std::vector<std::string> checkModel(const Model& model) {
    std::vector<std::string> faults;
    // The print forms are checked as well: their print-only sheets bind cells of their own.
    const auto checkBindings = [&](const TemplateSpec& tpl) {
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
                else if (t->find(b.field)->date != b.date)
                    faults.push_back(where + b.table + "." + b.field + ": a date cell binds a date column, and only it");
            }
            if (!seen.insert({b.sheetIndex, b.row, b.col, upper(b.table)}).second)
                faults.push_back(where + "bound twice to " + b.table);
        }
    };
    for (const auto& tpl : model.printTemplates) checkBindings(tpl);
    for (const auto& tpl : model.templates) {
        checkBindings(tpl);
        // Search rows: a statement table they name must hold the column (fields of results are
        // written table.column).
        auto checkColumn = [&](const std::string& table, std::string field, const std::string& what) {
            if (auto dot = field.find('.'); dot != std::string::npos) {
                if (upper(field.substr(0, dot)) != upper(table))
                    faults.push_back(tpl.source + ": " + what + " " + field + " is not a column of " + table);
                field = field.substr(dot + 1);
            }
            if (lower(table)[0] == 'v') return;
            const TableDef* t = model.table(table);
            if (!t) faults.push_back(tpl.source + ": " + what + " names unknown table " + table);
            else if (!t->find(field)) faults.push_back(tpl.source + ": " + what + ": table " + table + " has no column " + field);
        };
        for (const auto& r : tpl.search) checkColumn(r.table, r.field, "condition");
        for (const auto& r : tpl.results) checkColumn(r.table, r.field, "result");
    }
    return faults;
}

}  // namespace resgen
