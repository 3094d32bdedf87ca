/*
 * Rewrites the ToUnicode CMaps of a PDF so that copied text gives unified ideographs in place of
 * compatibility ideographs and radicals. normaliseToUnicodeMaps visits each distinct ToUnicode
 * stream once, decodes it and hands it to normalisedToUnicodeMap. That function tokenises the
 * CMap, reads its bfchar and bfrange pairs and folds each mapped text; when anything changed, it
 * replaces the sections with single-code bfchar entries. Folding uses a table, built once from two
 * CJK fonts, of the radicals that share a glyph with a unified ideograph, and NFKC for the other
 * compatibility ideographs. A map that is not understood, or needs no change, is kept byte for
 * byte.
 */
#include "PdfTextLayer.h"

#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QRawFont>

#include <map>
#include <set>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace vantrel {

namespace {

// Compatibility ideographs: Kangxi radicals and the radicals supplement, the CJK compatibility
// ideographs and their supplement. Their compatibility form is the unified ideograph.
bool isCompatibilityIdeograph(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// The radicals that our CJK fonts draw with the glyph of a unified ideograph, and that ideograph:
// the CJK fonts of the sheets and the report texts, asked once. Most agree with the compatibility
// form; the simplified radicals (⻔ for 门) have none, and ⼾ is drawn as 户, not 戶.
const QHash<char32_t, char32_t>& radicalsDrawnAsIdeographs()
{
    // Built on the first call and then held for the life of the process, so a first call made
    // before a GUI application exists leaves the table empty for good.
    static const QHash<char32_t, char32_t> map = [] {
        QHash<char32_t, char32_t> out;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return out; // fonts need the GUI application
        for (const QString& family : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")}) {
            QFont font(family);
            font.setPixelSize(16);
            const QRawFont raw = QRawFont::fromFont(font);
            if (!raw.isValid())
                continue;
            QList<char32_t> ideographs;
            for (char32_t c = 0x4E00; c <= 0x9FFF; ++c)
                ideographs << c;
            QHash<quint32, char32_t> ideographOfGlyph;
            // The whole block U+4E00–U+9FFF is looked up in one call; glyph 0 (no glyph) is
            // skipped, and when several ideographs share a glyph, the lowest code point is kept.
            const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(ideographs.constData(), ideographs.size()));
            for (qsizetype i = 0; i < glyphs.size() && i < ideographs.size(); ++i)
                if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i]))
                    ideographOfGlyph.insert(glyphs[i], ideographs[i]);
            // Only the radical ranges are matched by glyph. A radical enters the table only when
            // it maps to exactly one glyph that some unified ideograph also uses, and the first
            // family to answer wins, so the sans face decides before the serif one.
            for (char32_t r = 0x2E80; r <= 0x2FDF; ++r) {
                const QList<quint32> g = raw.glyphIndexesForString(QString::fromUcs4(&r, 1));
                if (!out.contains(r) && g.size() == 1 && ideographOfGlyph.contains(g[0]))
                    out.insert(r, ideographOfGlyph.value(g[0]));
            }
        }
        return out;
    }();
    return map;
}

// Works by code point, so characters outside the BMP stay whole. A radical found in the font table
// takes that table's ideograph even where NFKC gives another one or none; any other compatibility
// ideograph takes its NFKC form; everything else is copied as it is.
QString folded(const QString& text)
{
    QString out;
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        if (!isCompatibilityIdeograph(c)) {
            out += one;
        } else if (const auto it = radicalsDrawnAsIdeographs().constFind(c); it != radicalsDrawnAsIdeographs().cend()) {
            const char32_t ideograph = it.value();
            out += QString::fromUcs4(&ideograph, 1);
        } else {
            out += one.normalized(QString::NormalizationForm_KC);
        }
    }
    return out;
}

// Reads the hex as big-endian UTF-16 code units, two bytes each; a trailing odd byte is dropped
// and surrogate pairs pass through as two units. Example: "4E2D" gives the bytes 0x4E 0x2D and so
// U+4E2D.
QString fromUtf16Hex(const QByteArray& hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    QString out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        out += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
    return out;
}

// Four upper-case hex digits per UTF-16 unit, so a supplementary character is written as its
// surrogate pair; U+4E2D becomes "4E2D".
QByteArray toUtf16Hex(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// The tokens of a CMap that matter here: <hex> strings, [ ] and words.
QList<QByteArray> tokens(const QByteArray& text)
{
    // Comments are dropped up to the end of their line, and whitespace inside a hex string is
    // removed. A hex string with no closing '>' empties the whole list; readMappings then finds no
    // mappings, and the map is kept as it is.
    QList<QByteArray> out;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '%') {
            while (i < text.size() && text[i] != '\n' && text[i] != '\r')
                ++i;
        } else if (c == '<' && i + 1 < text.size() && text[i + 1] != '<') {
            const qsizetype end = text.indexOf('>', i);
            if (end < 0)
                return {};
            QByteArray hex;
            for (qsizetype k = i + 1; k < end; ++k)
                if (!QByteArrayView(" \t\r\n\f").contains(text[k]))
                    hex += text[k];
            out << '<' + hex + '>';
            i = end + 1;
        } else if (c == '[' || c == ']') {
            out << QByteArray(1, c);
            ++i;
        } else if (QByteArrayView(" \t\r\n\f").contains(c)) {
            ++i;
        } else {
            qsizetype k = i;
            while (k < text.size() && !QByteArrayView(" \t\r\n\f<>[]%").contains(text[k]))
                ++k;
            // A lone delimiter such as the '>' of a dictionary end becomes a one-byte token, so
            // the loop always moves on.
            if (k == i)
                ++k;
            out << text.mid(i, k - i);
            i = k;
        }
    }
    return out;
}

bool isHex(const QByteArray& token)
{
    return token.size() >= 2 && token.front() == '<' && token.back() == '>';
}
QByteArray hexOf(const QByteArray& token)
{
    return token.mid(1, token.size() - 2);
}

// codeDigits keeps the width of the source code, so a one-byte code "<41>" is written back with
// two digits, not four.
struct Mapping {
    int codeDigits = 4;
    QString text;
};

// The code-to-text pairs of the bfchar and bfrange sections; false when the map is not understood.
bool readMappings(const QList<QByteArray>& t, std::map<quint32, Mapping>& out)
{
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == "beginbfchar") {
            for (++i; i < t.size() && t[i] != "endbfchar"; i += 2) {
                if (i + 1 >= t.size() || !isHex(t[i]) || !isHex(t[i + 1]))
                    return false;
                // Entries come in pairs of source code and destination text; a later entry for the
                // same code replaces the earlier one.
                out[hexOf(t[i]).toUInt(nullptr, 16)] = {int(hexOf(t[i]).size()), fromUtf16Hex(hexOf(t[i + 1]))};
            }
        } else if (t[i] == "beginbfrange") {
            for (++i; i < t.size() && t[i] != "endbfrange";) {
                if (i + 2 >= t.size() || !isHex(t[i]) || !isHex(t[i + 1]))
                    return false;
                const int digits = int(hexOf(t[i]).size());
                const quint32 lo = hexOf(t[i]).toUInt(nullptr, 16), hi = hexOf(t[i + 1]).toUInt(nullptr, 16);
                // A descending range, or one of more than 65536 codes, makes the whole map count
                // as not understood.
                if (hi < lo || hi - lo > 0xFFFF)
                    return false;
                // Array form: each element gives the text of the next code in turn. More elements
                // than codes, or no closing bracket, fails; fewer elements leave the remaining
                // codes unmapped.
                if (t[i + 2] == "[") {
                    qsizetype k = i + 3;
                    for (quint32 code = lo; k < t.size() && t[k] != "]"; ++k, ++code) {
                        if (!isHex(t[k]) || code > hi)
                            return false;
                        out[code] = {digits, fromUtf16Hex(hexOf(t[k]))};
                    }
                    if (k >= t.size())
                        return false;
                    i = k + 1;
                } else {
                    if (!isHex(t[i + 2]))
                        return false;
                    // The last code unit of the text counts up with the code.
                    const QString base = fromUtf16Hex(hexOf(t[i + 2]));
                    if (base.isEmpty())
                        return false;
                    // Example: <0010> <0012> <4E00> maps 0x10 to U+4E00, 0x11 to U+4E01 and 0x12
                    // to U+4E02.
                    for (quint32 code = lo; code <= hi; ++code) {
                        QString text = base;
                        text.back() = QChar(char16_t(text.back().unicode() + (code - lo)));
                        out[code] = {digits, text};
                    }
                    i += 3;
                }
            }
        }
    }
    return true;
}

} // namespace

QByteArray normalisedToUnicodeMap(const QByteArray& cmap)
{
    std::map<quint32, Mapping> mappings;
    // A map with no sections, or one that cannot be read, comes back unchanged, as does one whose
    // texts folding leaves as they are.
    if (!readMappings(tokens(cmap), mappings) || mappings.empty())
        return cmap;
    bool changed = false;
    for (auto& [code, m] : mappings) {
        const QString f = folded(m.text);
        if (f != m.text) {
            m.text = f;
            changed = true;
        }
    }
    if (!changed)
        return cmap;
    // The sections are written anew as single-code entries (at most 100 to a section, as the
    // format asks); what stands before the first and after the last section is kept.
    const qsizetype firstSection = std::min(cmap.indexOf("beginbfchar") < 0 ? cmap.size() : cmap.indexOf("beginbfchar"),
                                            cmap.indexOf("beginbfrange") < 0 ? cmap.size() : cmap.indexOf("beginbfrange"));
    // The section's count stands on the same line, before the keyword.
    qsizetype head = firstSection;
    while (head > 0 && cmap[head - 1] != '\n' && cmap[head - 1] != '\r')
        --head;
    const qsizetype lastChar = cmap.lastIndexOf("endbfchar"), lastRange = cmap.lastIndexOf("endbfrange");
    // The cut ends right after whichever of "endbfchar" (9 bytes) or "endbfrange" (10 bytes) comes
    // last. Everything between head and tail is replaced, text between sections included; a tail
    // at or before head means the keywords are out of order, and the map is kept.
    const qsizetype tail =
        std::max(lastChar < 0 ? qsizetype(0) : lastChar + qsizetype(9), lastRange < 0 ? qsizetype(0) : lastRange + qsizetype(10));
    if (tail <= head)
        return cmap;
    QByteArray body;
    auto it = mappings.begin();
    // Codes come out in ascending order because std::map is sorted; 250 mappings give sections of
    // 100, 100 and 50, each headed by its count.
    while (it != mappings.end()) {
        QByteArray section;
        int n = 0;
        for (; it != mappings.end() && n < 100; ++it, ++n)
            section += '<' + QByteArray::number(it->first, 16).rightJustified(it->second.codeDigits, '0').toUpper() + "> <" +
                       toUtf16Hex(it->second.text) + ">\n";
        body += QByteArray::number(n) + " beginbfchar\n" + section + "endbfchar\n";
    }
    return cmap.left(head) + body + cmap.mid(tail);
}

int normaliseToUnicodeMaps(QPDF& pdf)
{
    int changed = 0;
    std::set<QPDFObjGen> seen;
    for (QPDFObjectHandle& object : pdf.getAllObjects()) {
        if (!object.isDictionary() || !object.hasKey("/ToUnicode"))
            continue;
        QPDFObjectHandle map = object.getKey("/ToUnicode");
        // `seen` ensures that a ToUnicode stream shared by several fonts is rewritten and counted
        // only once.
        if (!map.isStream() || !seen.insert(map.getObjGen()).second)
            continue;
        const std::shared_ptr<Buffer> data = map.getStreamData(qpdf_dl_generalized);
        const QByteArray cmap(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize()));
        const QByteArray normalised = normalisedToUnicodeMap(cmap);
        if (normalised == cmap)
            continue;
        // The null filter and decode parameters store the new CMap bytes with no filter.
        map.replaceStreamData(normalised.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        ++changed;
    }
    // The number of distinct streams replaced; PdfBook writes the document anew only when this is
    // above zero.
    return changed;
}

} // namespace vantrel
