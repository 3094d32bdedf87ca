// Report documents and pictures of the program folder.
//
// documents/*.txt → InitData/<name>.DOC in the report-document frame of platform/document/WordHtml.h.
// The pictures (watermark, tool-bar glyphs, the tip window's button picture) are drawn here as
// 24-bit BMP files, so the sources hold no binary files.
#include "Build.h"

#include "WordHtml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;

namespace resgen {

namespace {

std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string inner = trim(line);
    if (!inner.empty() && inner.front() == '|') inner.erase(0, 1);
    if (!inner.empty() && inner.back() == '|') inner.pop_back();
    std::stringstream ss(inner);
    std::string cell;
    while (std::getline(ss, cell, '|')) cells.push_back(trim(cell));
    return cells;
}

const char* kHeadingStyle[] = {
    "",
    "text-align:center; font-family:'黑体','SimHei',sans-serif; font-size:22pt; font-weight:bold; margin:12pt 0pt 12pt 0pt;",
    "font-family:'黑体','SimHei',sans-serif; font-size:16pt; font-weight:bold; margin:12pt 0pt 6pt 0pt;",
    "font-family:'楷体','KaiTi',serif; font-size:14pt; font-weight:bold; margin:6pt 0pt 6pt 0pt;",
};

// The body of one document source. Line kinds: "# " "## " "### " headings, "> " guidance (grey),
// "| a | b |" table rows (the first row of a table is its head), "%" comments, other lines are
// paragraphs with a first-line indent of two characters.
std::string documentBody(const fs::path& source) {
    std::ifstream in(source);
    if (!in) throw SourceError{"cannot read " + source.string()};
    std::string out, line;
    std::vector<std::vector<std::string>> table;
    auto flushTable = [&] {
        if (table.empty()) return;
        out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\" style=\"border-collapse:collapse;\">\n";
        for (std::size_t r = 0; r < table.size(); ++r) {
            out += "<tr>";
            for (const auto& cell : table[r])
                out += r == 0 ? "<td style=\"font-weight:bold; text-align:center;\">" + escapeHtml(cell) + "</td>"
                              : "<td>" + escapeHtml(cell) + "</td>";
            out += "</tr>\n";
        }
        out += "</table>\n<p></p>\n";
        table.clear();
    };
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = trim(line);
        if (!t.empty() && t.front() == '|') {
            table.push_back(splitCells(t));
            if (table.size() > 1 && table.back().size() != table.front().size())
                throw SourceError{source.string() + ":" + std::to_string(lineNo) + ": table row with another number of cells"};
            continue;
        }
        flushTable();
        if (t.empty() || t.front() == '%') continue;
        int level = 0;
        while (level < 3 && t.size() > std::size_t(level) && t[std::size_t(level)] == '#') ++level;
        if (level > 0 && t.size() > std::size_t(level) && t[std::size_t(level)] == ' ') {
            const std::string text = escapeHtml(trim(t.substr(std::size_t(level))));
            const std::string tag = "h" + std::to_string(level);
            out += "<" + tag + " style=\"" + kHeadingStyle[level] + "\">" + text + "</" + tag + ">\n";
        } else if (t.rfind("> ", 0) == 0) {
            out += "<p style=\"text-indent:24pt; color:#7f7f7f; font-family:'楷体','KaiTi',serif; font-size:12pt;\">" +
                   escapeHtml(trim(t.substr(2))) + "</p>\n";
        } else {
            out += "<p style=\"text-indent:24pt; font-size:12pt; line-height:150%;\">" + escapeHtml(t) + "</p>\n";
        }
    }
    flushTable();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Pictures

struct Rgb {
    std::uint8_t r, g, b;
};

void writeBmp(const fs::path& file, int width, int height, const std::function<Rgb(int, int)>& pixel) {
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint32_t dataSize = std::uint32_t(rowSize * height);
    std::vector<std::uint8_t> out(54 + dataSize, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    out[26] = 1;
    out[28] = 24;
    put32(34, dataSize);
    put32(38, 3780); // 96 dpi
    put32(42, 3780);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &out[54 + std::size_t(rowSize) * std::size_t(height - 1 - y)];
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            row[x * 3] = c.b;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.r;
        }
    }
    fs::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!f) throw SourceError{"cannot write " + file.string()};
}

bool insideStar(double x, double y, double cx, double cy, double outer, double inner) {
    // Point in the five-pointed star polygon (even-odd rule).
    double px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 == 0 ? outer : inner;
        px[i] = cx + r * std::cos(a);
        py[i] = cy + r * std::sin(a);
    }
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
    return in;
}

// The watermark: a pale seal (ring and star) over faint diagonal hatching, the size of the text
// area of an A4 page at 96 dpi. Pale by itself, as it is printed at brightness and contrast 0.5.
Rgb watermarkPixel(int x, int y) {
    const Rgb paper{255, 255, 255}, hatch{244, 244, 244}, seal{250, 214, 214};
    const double cx = 280, cy = 380;
    const double d = std::hypot(x - cx, y - cy);
    if ((d > 150 && d < 162) || (d > 138 && d < 141)) return seal;
    if (insideStar(x, y, cx, cy, 70, 28)) return seal;
    if ((x + y) % 40 < 2) return hatch;
    return paper;
}

// A 16 × 16 arrow: right (show the tree panel) or left (hide it).
Rgb arrowPixel(int x, int y, bool right) {
    const Rgb back{236, 233, 216}, arrow{0, 84, 166};
    const int ax = right ? x : 15 - x;
    const int dy = std::abs(y - 8);
    if (ax >= 4 && ax <= 11 && dy <= 11 - ax + 1 && dy <= 6) return arrow;
    return back;
}

// The picture of the 编辑 button shown in the tip window: a raised button face with a pencil.
Rgb editButtonPixel(int x, int y) {
    const int w = 56, h = 22;
    if (x == 0 || y == 0) return {255, 255, 255};
    if (x == w - 1 || y == h - 1) return {128, 128, 128};
    const int shade = 236 - y;
    const Rgb face{std::uint8_t(shade), std::uint8_t(shade), std::uint8_t(shade - 10)};
    // Pencil from (8, 17) to (18, 5), three pixels thick, with a dark tip.
    for (int t = 0; t <= 10; ++t) {
        const int px = 8 + t, py = 17 - t - t / 5;
        if (std::abs(x - px) + std::abs(y - py) <= 1) return t < 2 ? Rgb{40, 40, 40} : Rgb{230, 160, 20};
    }
    // Three text strokes suggesting the caption.
    if (y >= 9 && y <= 12 && ((x >= 24 && x <= 30) || (x >= 34 && x <= 40) || (x >= 44 && x <= 49)) && (x + y) % 3 != 0)
        return {30, 30, 30};
    return face;
}

// The side picture of the data-exchange wizard: a blue band, darker towards the foot, with two
// opposed arrows (export above, import below) in white.
Rgb wizardPixel(int x, int y) {
    const int w = 164;
    const double t = y / 314.0;
    const Rgb band{std::uint8_t(40 - 20 * t), std::uint8_t(110 - 50 * t), std::uint8_t(190 - 60 * t)};
    auto arrow = [&](int cy, bool right) {
        const int ax = right ? x - 32 : w - 1 - x - 32; // 0 at the tail, 100 at the head
        const int dy = std::abs(y - cy);
        if (ax >= 0 && ax < 70 && dy <= 5) return true;             // shaft
        return ax >= 70 && ax <= 100 && dy <= (100 - ax) * 2 / 3 + 1; // head
    };
    if (arrow(120, true) || arrow(190, false)) return {255, 255, 255};
    return band;
}

} // namespace

void writeDocuments(const fs::path& sources, const fs::path& programDir) {
    const fs::path folder = sources / "documents";
    if (!fs::exists(folder)) return;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".txt") continue;
        std::string content = vantrel::document::wordHtmlHead();
        content += documentBody(e.path());
        content += vantrel::document::kWordHtmlTail;
        // Report documents are spelled with the upper-case ending everywhere in the program folder.
        const fs::path target = programDir / "InitData" / (e.path().stem().string() + ".DOC");
        fs::create_directories(target.parent_path());
        const fs::path part = target.string() + ".part";
        {
            std::ofstream out(part, std::ios::binary);
            out << content;
            if (!out) throw SourceError{"cannot write " + part.string()};
        }
        fs::rename(part, target);
    }
}

void writePictures(const fs::path& programDir) {
    const fs::path image = programDir / "Image";
    writeBmp(image / "bg.bmp", 560, 760, watermarkPixel);
    writeBmp(image / "icon1.bmp", 16, 16, [](int x, int y) { return arrowPixel(x, y, true); });
    writeBmp(image / "icon2.bmp", 16, 16, [](int x, int y) { return arrowPixel(x, y, false); });
    writeBmp(image / "tipedit.bmp", 56, 22, editButtonPixel);
    writeBmp(image / "default.bmp", 164, 314, wizardPixel);
}

} // namespace resgen
