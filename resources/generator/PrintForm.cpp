// The print form of a statement template: the same sheets, so that input and print never disagree,
// arranged for paper.
//  - The three-group grids (表3, 表5, 附表2) become three sheets, "X", "X(续1)" and "X(续2)", each
//    showing its title rows and one unit group; the grand total below the groups stays on "X".
//    Each copy is bound only where it shows rows, so the print dictionary names every cell once.
//  - The cover (sheet 0) gets the bar code cell (2, 1).
//  - Every sheet is an item of the print list (iPrintIndex in sheet order); the summary and main
//    sheets belong to the paper copies to hand in, the detail sheets ("表5-2" …) do not.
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
            s.printFlag = s.label.find('-') == std::string::npos ? "1" : "0";
            s.printIndex = static_cast<int>(out.sheets.size()) + 1;
            const int index = static_cast<int>(out.sheets.size());
            for (const Binding& b : input.bindings) {
                if (b.sheetIndex != static_cast<int>(i) || (first && s.hiddenRows.count(b.row))) continue;
                Binding copy = b;
                copy.sheetIndex = index;
                copy.sheetName = s.label;
                out.bindings.push_back(copy);
            }
            out.sheets.push_back(std::move(s));
        }
    }
    if (input.dataType != "F" && input.name.size() > 1) {
        out.reportItem = reportName(input.name[1]);
        out.reportTitle = reportTitle(input.name[1]);
    }
    return out;
}

}  // namespace resgen
