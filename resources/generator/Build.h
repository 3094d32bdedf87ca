#pragma once
#include "Model.h"

#include <filesystem>

namespace resgen {
void buildWorkbook(const Model& model, const std::filesystem::path& sources, const std::filesystem::path& target);
void buildLibrary(const Model& model, const std::filesystem::path& sources, const std::filesystem::path& target);
// The shipped workbooks "2011验收" … "2015验收" under UserData, each a copy of the empty workbook.
void buildWorkbooks(const std::filesystem::path& emptyWorkbook, const std::filesystem::path& userData);
void copyStatic(const std::filesystem::path& from, const std::filesystem::path& to);
// Checks that hold between the parsed sources; returns one message per fault.
std::vector<std::string> checkModel(const Model& model);
// Writes every template sheet file through the sheet model (when it is built in).
void writeTemplates(const Model& model, const std::filesystem::path& programDir);
// The empty report documents and the welcome document (documents/*.txt → InitData/*.DOC).
void writeDocuments(const std::filesystem::path& sources, const std::filesystem::path& programDir);
// The pictures drawn by the generator: Image/bg.bmp, icon1.bmp, icon2.bmp, tipedit.bmp.
void writePictures(const std::filesystem::path& programDir);
}
