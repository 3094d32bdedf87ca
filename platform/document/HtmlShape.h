#pragma once
// What of an HTML text makes Qt's reader slow, found without reading it: how deep its elements
// nest (the reader's cost grows with the square of the depth: 20,000 nested elements take
// seconds, 150,000 hours) and how many style sheets it holds (each is matched against every
// element after it). The scan reads tags as that reader does (comments and declarations, quoted
// attribute values, close tags it ignores) and gives every element the parent the reader gives
// it; where the two could differ, it counts deeper.

#include <QStringView>

namespace vantrel::document {

struct HtmlShape {
    int depth = 0;       // the deepest nesting of elements
    int styleSheets = 0; // style elements
};

// The shape of `html`; the scan stops as soon as the depth passes `depthLimit`.
HtmlShape measureHtml(QStringView html, int depthLimit);

} // namespace vantrel::document
