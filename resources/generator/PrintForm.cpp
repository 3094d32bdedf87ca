// The print form of a statement template: the same sheets, so that input and print never disagree,
// arranged for paper.
//  - The three-group grids (表3, 表5, 附表2) become three sheets, "X", "X(续1)" and "X(续2)", each
//    showing its title rows and one unit group; the grand total below the groups stays on "X".
//    Each copy is bound only where it shows rows, so the print dictionary names every cell once.
//  - The cover (sheet 0) gets the bar code cell (2, 1).
//  - Every sheet is an item of the print list (iPrintIndex in sheet order); the summary and main
//    sheets belong to the paper copies to hand in, the detail sheets ("表5-2" …) do not.
//  - Sheets of the print form only (`printsheet`, the 承诺书) follow the sheet they name, in sheet
//    and print order alike.
//  - Templates other than the per-year one (F) list the module's report text as one more item, at a
//    sheet index that no sheet uses.
#include "Model.h"

namespace resgen {

namespace {

// First row of the first unit group of a three-group grid; 0 for a sheet without one.
int firstGroupRow(const SheetSpec& s) {
    int first = 0;
    if (s.label == "表3" || s.label == "表5") first = 8;
    else if (s.label == "附表2") first = 6;
    if (first && s.rows >= first + 74) return first;
    return 0;
}

const char* kContinued[] = {"", "(续1)", "(续2)"};
const char* kContinuedTitle[] = {"", "（续1）", "（续2）"};

std::string reportName(char module) {
    switch (module) {
    case 'N': return "收支报告";
    case 'M': return "审计报告";
    case 'P': return "验收报告";
    default: return {};
    }
}

std::string reportTitle(char module) {
    switch (module) {
    case 'N': return "项目（课题）财务收支情况报告";
    case 'M': return "项目（课题）财务审计报告";
    case 'P': return "项目（课题）财务验收报告";
    default: return {};
    }
}

}  // namespace

TemplateSpec printForm(const TemplateSpec& input) {
    TemplateSpec out = input;
    out.path = "cell/Print/" + lower(input.name);
    out.sheets.clear();
    out.bindings.clear();
    out.help.clear();
    out.transfers.clear();
    out.print = false;
    out.printOnly.clear();

    // Appends a sheet with its dictionary rows, numbered in list order, followed by the print-only
    // sheets that name it.
    std::vector<bool> placed(input.printOnly.size(), false);
    const auto append = [&](auto& self, SheetSpec s, const std::vector<Binding>& bindings) -> void {
        s.printFlag = s.label.find('-') == std::string::npos ? "1" : "0";
        s.printIndex = static_cast<int>(out.sheets.size()) + 1;
        const int index = static_cast<int>(out.sheets.size());
        for (Binding b : bindings) {
            b.sheetIndex = index;
            b.sheetName = s.label;
            out.bindings.push_back(b);
        }
        const std::string label = s.label;
        out.sheets.push_back(std::move(s));
        for (size_t k = 0; k < input.printOnly.size(); ++k)
            if (!placed[k] && input.printOnly[k].after == label) {
                placed[k] = true;
                self(self, input.printOnly[k].sheet, input.printOnly[k].bindings);
            }
    };

    for (size_t i = 0; i < input.sheets.size(); ++i) {
        const SheetSpec& in = input.sheets[i];
        const int first = firstGroupRow(in);
        const int copies = first ? 3 : 1;
        for (int k = 0; k < copies; ++k) {
            SheetSpec s = in;
            s.label = in.label + kContinued[k];
            s.fullName = in.fullName + kContinuedTitle[k];
            if (first) {
                for (int g = 0; g < 3; ++g) {
                    if (g == k) continue;
                    for (int r = first + 25 * g; r <= first + 25 * g + 24; ++r) s.hiddenRows.insert(r);
                }
                if (k > 0)
                    for (int r = first + 75; r <= s.rows; ++r) s.hiddenRows.insert(r);
            }
            if (out.sheets.empty() && s.label == "封面") {
                CellSpec& bar = s.cell(2, 1);
                bar.barcode = true;
                bar.style = "plain";
                bar.align = "left";
                s.merges.push_back({2, 1, 5, 2});
                s.heights[1] = 30;
                s.heights[2] = 30;
            }
            std::vector<Binding> bindings;
            for (const Binding& b : input.bindings)
                if (b.sheetIndex == static_cast<int>(i) && !(first && s.hiddenRows.count(b.row))) bindings.push_back(b);
            append(append, std::move(s), bindings);
        }
    }
    for (size_t k = 0; k < placed.size(); ++k)
        if (!placed[k])
            throw SourceError{input.source + ": printsheet " + input.printOnly[k].sheet.label + ": no sheet " +
                              input.printOnly[k].after + " to follow"};
    if (input.dataType != "F" && input.name.size() > 1) {
        out.reportItem = reportName(input.name[1]);
        out.reportTitle = reportTitle(input.name[1]);
    }
    return out;
}

}  // namespace resgen
