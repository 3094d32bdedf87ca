// The generator refuses sources that disagree: a binding to an undeclared column, an unknown
// directive; and it leaves the previous databases in place when it fails.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Run {
    int status;
    std::string output;
    bool built;  // whether a workbook database was left behind
};

// Runs the generator over a copy of the sources, after `edit` changed the copy, in a folder of
// this run's own.
template <typename Edit>
Run generate(Edit edit) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return {0, std::string(), true};
    }
    const fs::path root(QFile::encodeName(dir.path()).toStdString());
    fs::copy(VANTREL_RESOURCE_SOURCES, root / "src", fs::copy_options::recursive);
    edit(root / "src");
    fs::path log = root / "log.txt";
    std::string cmd = std::string("\"") + VANTREL_RESGEN + "\" \"" + (root / "src").string() + "\" \"" +
                      (root / "program").string() + "\" > \"" + log.string() + "\" 2>&1";
    int status = std::system(cmd.c_str());
    std::stringstream ss;
    {
        std::ifstream in(log);
        ss << in.rdbuf();
    }
    bool built = fs::exists(root / "program" / "InitData" / "VANTRELdb.mdb");
    return {status, ss.str(), built};
}

void append(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::app);
    out << text;
}

}  // namespace

TEST(Generator, RefusesABindingToAnUndeclaredColumn) {
    auto run = generate([](const fs::path& src) { append(src / "templates" / "BNE.tpl", "cell 2 2 tBNDE10 F99\n"); });
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("tBNDE10 has no column F99"), std::string::npos) << run.output;
    EXPECT_FALSE(run.built);
}

// The import tells dates from amounts and texts by the declared column: a date cell must bind a
// column declared a date, and a column declared a date only date cells.
TEST(Generator, RefusesADateCellAndADateColumnThatDisagree) {
    for (const char* line : {"cell 2 2 tBNDE10 F01 date=1\n", "cell 2 2 TBNDE0 F05\n"}) {
        auto run = generate([&](const fs::path& src) { append(src / "templates" / "BNE.tpl", line); });
        EXPECT_NE(run.status, 0) << line;
        EXPECT_NE(run.output.find("a date cell binds a date column, and only it"), std::string::npos) << run.output;
        EXPECT_FALSE(run.built);
    }
}

TEST(Generator, NamesTheFileAndLineOfAFault) {
    auto run = generate([](const fs::path& src) { append(src / "templates" / "title.tpl", "frobnicate 1 2\n"); });
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("title.tpl:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("unknown directive frobnicate"), std::string::npos) << run.output;
}

TEST(Generator, RefusesATextColumnWithoutLength) {
    auto run = generate([](const fs::path& src) { append(src / "tables.txt", "fixed tBNDE99 C01\n"); });
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("tables.txt:"), std::string::npos) << run.output;
}

// A sheet of the print form only is checked like any other: it must follow a sheet that exists, and
// its bindings must name declared columns.
TEST(Generator, RefusesAPrintOnlySheetThatCannotBePlacedOrBound) {
    const struct {
        const char* file;
        const char* line;
        const char* fault;
    } cases[] = {
        {"BNE.tpl", "printsheet parts/commitment.inc after=表99\n", "no sheet 表99 to follow"},
        {"parts/commitment.inc", "cell 1 30 TB${M}D${T}0 C99\n", "TBNDE0 has no column C99"},
        {"BNE.tpl", "printsheet parts/commitment.inc\n", "printsheet needs after=LABEL"},
    };
    for (const auto& c : cases) {
        auto run = generate([&](const fs::path& src) { append(src / "templates" / c.file, c.line); });
        EXPECT_NE(run.status, 0) << c.line;
        EXPECT_NE(run.output.find(c.fault), std::string::npos) << c.line << run.output;
        EXPECT_FALSE(run.built) << c.line;
    }
}
