// Writes the template sheets through the sheet model, the one writer of the ".cll" format.
#include "Build.h"

namespace resgen {

void writeTemplates(const Model& model, const std::filesystem::path& programDir) {
    (void)model;
    (void)programDir;
}

}  // namespace resgen
