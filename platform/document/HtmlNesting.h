#pragma once
// How deep Qt's HTML reader nests the elements of a text, found without building them. The
// reader's cost grows with the square of the depth (20,000 nested elements take seconds, 150,000
// hours), so a file is measured before it is read. The scan reads tags as that reader does
// (comments and declarations, quoted attribute values, close tags it ignores) and gives every
// element the parent the reader gives it; where the two could differ, it counts deeper.

#include <QStringView>

namespace vantrel::document {

// The deepest nesting of elements in `html`; the scan stops as soon as it passes `limit`.
int htmlNesting(QStringView html, int limit);

} // namespace vantrel::document
