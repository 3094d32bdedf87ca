#include "HtmlShape.h"

#include <QString>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace vantrel::document {

namespace {

// The reader skips this white space between the parts of a tag.
bool isTagSpace(QChar c)
{
    return c.isSpace() && c != QChar::ParagraphSeparator;
}

bool isOneOf(const QString& name, std::initializer_list<const char16_t*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char16_t* n) { return name == QStringView(n); });
}

// Elements that never hold others: the reader closes them at once.
bool isEmptyElement(const QString& name)
{
    return isOneOf(name, {u"img", u"hr", u"br", u"meta"});
}

// Elements the reader lays out inline; a new paragraph looks past them for a paragraph to end.
// Any other name stops that search here, which can only leave the count deeper.
bool isInline(const QString& name)
{
    return isOneOf(name, {u"a", u"b",    u"big",   u"cite", u"code",   u"dfn", u"em",  u"font", u"i", u"kbd", u"nobr",
                          u"s", u"samp", u"small", u"span", u"strong", u"sub", u"sup", u"tt",   u"u", u"var"});
}

// Whether the reader lets `name` be a child of `parent`; else it moves up the open elements.
bool allowedIn(const QString& name, const QString& parent)
{
    if (isOneOf(name, {u"dd", u"dt"}))
        return parent == u"dl";
    if (name == u"tr")
        return isOneOf(parent, {u"table", u"thead", u"tbody", u"tfoot"});
    if (isOneOf(name, {u"td", u"th"}))
        return parent == u"tr";
    if (isOneOf(name, {u"thead", u"tbody", u"tfoot", u"caption"}))
        return parent == u"table";
    if (name == u"body")
        return parent != u"head";
    return true;
}

class Scanner {
public:
    explicit Scanner(QStringView text) : t_(text) {}

    HtmlShape measure(int depthLimit)
    {
        HtmlShape shape;
        while (shape.depth <= depthLimit) {
            pos_ = t_.indexOf(u'<', pos_);
            if (pos_ < 0)
                break;
            ++pos_;
            skipSpace();
            if (at(u'!'))
                skipDeclaration();
            else if (at(u'/'))
                close();
            else
                open(shape);
            shape.depth = std::max(shape.depth, int(open_.size()));
        }
        return shape;
    }

private:
    bool at(QChar c) const { return pos_ < t_.size() && t_[pos_] == c; }
    void skipSpace()
    {
        while (pos_ < t_.size() && isTagSpace(t_[pos_]))
            ++pos_;
    }
    void skipPast(QChar end, bool* slash = nullptr)
    {
        while (pos_ < t_.size() && t_[pos_] != end) {
            if (slash && t_[pos_] == u'/')
                *slash = true;
            ++pos_;
        }
        ++pos_;
    }

    // A word as the reader takes it: in double or single quotes, or up to a delimiter. Entities
    // are left as written: a name holding one matches no known name.
    QString word()
    {
        const qsizetype start = pos_;
        const qsizetype n = t_.size();
        if (at(u'"')) {
            ++pos_;
            while (pos_ < n && t_[pos_++] != u'"') {
            }
            return t_.mid(start + 1, pos_ - start - 2).toString();
        }
        if (at(u'\'')) {
            ++pos_;
            while (pos_ < n) {
                const QChar c = t_[pos_++];
                if (c == u'\'' && t_[pos_ - 2] != u'\\')
                    break;
            }
            return t_.mid(start + 1, pos_ - start - 2).toString();
        }
        while (pos_ < n) {
            const QChar c = t_[pos_];
            if (c == u'>' || (c == u'/' && pos_ + 1 < n && t_[pos_ + 1] == u'>') || c == u'<' || c == u'=' || c.isSpace())
                break;
            ++pos_;
        }
        return t_.mid(start, pos_ - start).toString();
    }

    // A comment runs to "-->", any other declaration to the next '>'.
    void skipDeclaration()
    {
        ++pos_;
        if (pos_ + 1 < t_.size() && t_[pos_] == u'-' && t_[pos_ + 1] == u'-') {
            const qsizetype end = t_.indexOf(u"-->", pos_ + 2);
            pos_ = end < 0 ? t_.size() : end + 3;
        } else {
            skipPast(u'>');
        }
    }

    // A close tag ends the nearest open element of its name, with all inside it; one that names
    // no open element is ignored.
    void close()
    {
        ++pos_;
        const QString name = word().toLower().trimmed();
        skipPast(u'>');
        for (auto i = open_.size(); i-- > 0;) {
            if (open_[i] == name) {
                open_.resize(i);
                return;
            }
        }
    }

    void open(HtmlShape& shape)
    {
        const QString name = word().toLower();
        if (name == u"style")
            ++shape.styleSheets;
        if (pos_ < t_.size() && t_[pos_].isSpace())
            skipAttributes();
        bool selfClosed = false;
        skipPast(u'>', &selfClosed);
        if (name.isEmpty())
            return;
        placeAt(name);
        if (!selfClosed && !isEmptyElement(name))
            open_.push_back(name);
    }

    void skipAttributes()
    {
        while (pos_ < t_.size()) {
            skipSpace();
            if (at(u'>') || at(u'/'))
                break;
            if (word().isEmpty())
                break;
            skipSpace();
            if (at(u'=')) {
                ++pos_;
                skipSpace();
                word();
            }
        }
    }

    bool isOpen(const QString& name) const { return std::find(open_.begin(), open_.end(), name) != open_.end(); }

    // Ends the open elements that the reader ends before a new `name`: cells and rows go into
    // the nearest row and table (the reader adds them when there are none), a paragraph or list
    // item after one of its kind becomes its sibling.
    void placeAt(const QString& name)
    {
        if (name == u"td" && !isOpen(QStringLiteral("tr"))) {
            open_.push_back(QStringLiteral("table"));
            open_.push_back(QStringLiteral("tr"));
        } else if (name == u"tr" && !isOpen(QStringLiteral("table"))) {
            open_.push_back(QStringLiteral("table"));
        }
        auto parent = open_.size(); // the new element goes after open_[parent - 1]
        if (name == u"p") {
            auto block = parent;
            while (block > 0 && isInline(open_[block - 1]))
                --block;
            if (block > 0 && open_[block - 1] == u"p")
                parent = block;
        }
        if ((name == u"p" || name == u"li") && parent > 0 && open_[parent - 1] == name)
            --parent;
        while (parent > 0 && !allowedIn(name, open_[parent - 1]))
            --parent;
        open_.resize(parent);
    }

    QStringView t_;
    qsizetype pos_ = 0;
    std::vector<QString> open_;
};

} // namespace

HtmlShape measureHtml(QStringView html, int depthLimit)
{
    return Scanner(html).measure(depthLimit);
}

} // namespace vantrel::document
