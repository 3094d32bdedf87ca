#pragma once
// The text layer of our PDF files: what a reader copies or searches is what the page shows.

#include <QString>

class QPDF;

namespace vantrel {

// Folds the compatibility ideographs in the ToUnicode maps of every font of `pdf` to the ideographs
// they stand for. The CJK font draws 支 (U+652F) and the Kangxi radical ⽀ (U+2F40) with one glyph;
// the PDF writer maps a glyph back to the lowest code point that reaches it, so the text layer says
// ⽀ where the page shows 支, and "支出" cannot be found. A radical becomes the ideograph our CJK
// fonts draw with its glyph, else its compatibility form. Returns the number of maps changed.
int normaliseToUnicodeMaps(QPDF& pdf);

// A ToUnicode CMap with its compatibility ideographs folded; `cmap` itself when nothing changes.
QByteArray normalisedToUnicodeMap(const QByteArray& cmap);

} // namespace vantrel
