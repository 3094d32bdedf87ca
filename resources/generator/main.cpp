// vantrel_resgen SOURCES PROGRAM_DIR
// Builds the shipped resources of the program folder from the readable sources in SOURCES
// (see FORMAT.md there): InitData/VANTRELdb.mdb, InitData/VANTRELLib.mdb, the templates under
// cell/, the five shipped workbooks under UserData and the static files.
#include "Build.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using namespace resgen;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vantrel_resgen SOURCES PROGRAM_DIR\n";
        return 2;
    }
    fs::path sources = argv[1], program = argv[2];
    try {
        Model model;
        model.tables = parseTables((sources / "tables.txt").string());
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(sources / "templates"))
            if (e.path().extension() == ".tpl") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& f : files)
            model.templates.push_back(parseTemplate(f.string(), (sources / "templates").string()));

        for (const auto& t : model.templates)
            if (t.print) model.printTemplates.push_back(printForm(t));

        auto faults = checkModel(model);
        for (const auto& f : faults) std::cerr << f << "\n";
        if (!faults.empty()) return 1;

        fs::path initData = program / "InitData";
        fs::create_directories(initData);
        // Build beside the targets and rename, so a failed run never leaves half a database.
        buildWorkbook(model, sources, initData / "VANTRELdb.mdb.part");
        buildLibrary(model, sources, initData / "VANTRELLib.mdb.part");
        fs::rename(initData / "VANTRELdb.mdb.part", initData / "VANTRELdb.mdb");
        fs::rename(initData / "VANTRELLib.mdb.part", initData / "VANTRELLib.mdb");
        buildWorkbooks(initData / "VANTRELdb.mdb", program / "UserData");
        writeTemplates(model, program);
        writeDocuments(sources, program);
        writePictures(program);
        copyStatic(sources / "static", program);
    } catch (const SourceError& e) {
        std::cerr << "vantrel_resgen: " << e.message << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "vantrel_resgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
