#pragma once
// The frame of a report document file: a self-contained, Word-compatible HTML file. Word's HTML
// namespaces, the print-layout view and an A4 page set-up make Word open it as a document in print
// layout; WPS and LibreOffice Writer read it as HTML. Text is UTF-8 (declared); pictures are inside
// the file as data URLs. Plain character constants, so that the resource generator (which has no
// Qt) writes the same frame as the document model.

#include <string>

namespace vantrel::document {

// Page set-up of every report document: A4 portrait, Word's default margins for Chinese documents.
inline constexpr double kPageWidthMm = 210.0;
inline constexpr double kPageHeightMm = 297.0;
inline constexpr double kMarginTopMm = 25.4;
inline constexpr double kMarginBottomMm = 25.4;
inline constexpr double kMarginLeftMm = 31.8;
inline constexpr double kMarginRightMm = 31.8;

// Spaces and tabs typed in a paragraph, a list item or a heading (table cells hold paragraphs) are
// kept as typed: the file's style sheet says so, and the document model reads its own files so.
inline constexpr const char* kKeptWhiteSpaceRule = "p, li, h1, h2, h3, h4, h5, h6 {white-space:pre-wrap;}";

// Runs of spaces for the readers that fold white space whatever the style sheet says (Word's HTML
// reader, LibreOffice Writer): every blank of a run but its last, and a blank at the start or end
// of a line, is written as a no-break space inside a span of this style, as Word writes them.
// Reading such a span gives back plain blanks.
inline constexpr const char* kSpaceRunStyle = "mso-spacerun:yes";

// Everything before the body text, in two parts around kKeptWhiteSpaceRule (wordHtmlHead()).
// The body follows inside <div class=WordSection1>.
// clang-format off
inline constexpr const char* kWordHtmlHeadStart =
    "<html xmlns:v=\"urn:schemas-microsoft-com:vml\"\n"
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
    "xmlns:w=\"urn:schemas-microsoft-com:office:word\"\n"
    "xmlns:m=\"http://schemas.microsoft.com/office/2004/12/omml\"\n"
    "xmlns=\"http://www.w3.org/TR/REC-html40\">\n"
    "<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<meta name=\"ProgId\" content=\"Word.Document\">\n"
    "<meta name=\"Generator\" content=\"VANTRELClt\">\n"
    "<!--[if gte mso 9]><xml>\n"
    "<w:WordDocument><w:View>Print</w:View><w:Zoom>100</w:Zoom>"
    "<w:DoNotOptimizeForBrowser/></w:WordDocument>\n"
    "</xml><![endif]-->\n"
    "<style>\n"
    "@page WordSection1 {size:595.3pt 841.9pt; margin:72.0pt 90.0pt 72.0pt 90.0pt;"
    " mso-header-margin:42.55pt; mso-footer-margin:49.6pt; mso-paper-source:0;}\n"
    "div.WordSection1 {page:WordSection1;}\n"
    "body {font-family:'宋体','SimSun',serif; font-size:12pt;}\n"
    "table {border-collapse:collapse;}\n"
    "td, th {border:solid windowtext 1.0pt; padding:0pt 5.4pt 0pt 5.4pt;}\n";
inline constexpr const char* kWordHtmlHeadEnd =
    "</style>\n"
    "</head>\n"
    "<body lang=\"ZH-CN\">\n"
    "<div class=\"WordSection1\">\n";
// clang-format on

inline std::string wordHtmlHead()
{
    return std::string(kWordHtmlHeadStart) + kKeptWhiteSpaceRule + "\n" + kWordHtmlHeadEnd;
}

inline constexpr const char* kWordHtmlTail = "</div>\n</body>\n</html>\n";

// Marks a file written in this frame (the model reads other HTML too).
inline constexpr const char* kWordHtmlMarker = "<div class=\"WordSection1\">";

} // namespace vantrel::document
