/*
 * Turns formula text into an expression tree, evaluates that tree against a Context, and rewrites
 * the cell references inside formula text. Text goes through tokenize into Tokens, which the
 * recursive-descent Parser turns into Expr nodes; eval walks the nodes and asks the Context for
 * cell values. An empty optional stands for any error and carries up to the result. The rewriting
 * functions tokenize again and splice new reference text between untouched stretches of the
 * original, so spacing and everything else in the formula is kept as written. Text the tokenizer
 * cannot read makes parse fail with its offset and makes the rewriters return the text unchanged.
 */
#include "Formula.h"

#include "SheetTypes.h"

#include <QStringList>
#include <cmath>
#include <limits>

namespace vantrel::sheet::formula {

// One node of the tree. Which fields count depends on op: number for Number; sheet and the corners
// for Ref and Range (a Ref has equal corners); name and args for Call; one operand in args for Neg
// and Percent; two for the arithmetic and comparison ops.
struct Expr {
    enum class Op { Number, Ref, Range, Error, Neg, Percent, Add, Sub, Mul, Div, Eq, Ne, Lt, Gt, Le, Ge, Call };
    Op op = Op::Number;
    double number = 0;
    QString sheet;
    int col1 = 0, row1 = 0, col2 = 0, row2 = 0;
    QString name;
    std::vector<ExprPtr> args;
};

namespace {

// ---- Tokens --------------------------------------------------------------------------------

struct Token {
    // RefError is the literal "#REF!". Bad ends tokenizing, so it can only be the last token;
    // otherwise the list ends with End.
    enum class Type { Number, Ref, RefError, Name, Op, LParen, RParen, Comma, Colon, End, Bad };
    Type type = Type::End;
    int begin = 0;       // offsets into the text, end exclusive
    int end = 0;
    double number = 0;
    QString text;        // operator or function name
    QString sheet;       // sheet prefix of a reference, as written (without quotes)
    // For a reference without prefix this equals begin. The text from begin to sheetEnd (quotes
    // and '!' included) is copied back verbatim by the rewriters.
    int sheetEnd = 0;    // where the cell part of a reference begins
    int col = 0, row = 0;
    // Set by a '$' before the letters or before the digits; offset moves only the parts without
    // one.
    bool absCol = false, absRow = false;
};

// Used both to read names and to reject a cell match that runs on into a name, such as "A1B" or
// "A1_X".
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

// Matches "$A$1" at `pos`; fills the reference part of the token.
bool matchCell(const QString& s, int pos, Token& t, int* endOut)
{
    // On success only, col, row and *endOut are set. The '$' flags may already be set when the
    // match fails.
    int i = pos;
    const int n = int(s.size());
    if (i < n && s[i] == u'$') {
        t.absCol = true;
        ++i;
    }
    const int lettersBegin = i;
    // Only ASCII letters. The loop stops after four, so four letters are seen and refused below:
    // "ABCD1" is no cell, "XFD1" is.
    while (i < n && i - lettersBegin < 4 && s[i].isLetter() && s[i].unicode() < 128)
        ++i;
    if (i == lettersBegin || i - lettersBegin > 3)
        return false;
    // The letters are converted here, but the result is only checked (col < 1) after the digits
    // are read.
    const int col = columnFromName(s.mid(lettersBegin, i - lettersBegin));
    if (i < n && s[i] == u'$') {
        t.absRow = true;
        ++i;
    }
    const int digitsBegin = i;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128)
        ++i;
    if (i == digitsBegin)
        return false;
    // "LOG10(" is a function name rather than cell LOG10, and "A1!B2" makes A1 a sheet name.
    if (i < n && (isIdentChar(s[i]) || s[i] == u'(' || s[i] == u'!'))
        return false;
    bool ok = false;
    // toInt fails when the digits overflow int, so an overlong row number is no cell.
    const int row = s.mid(digitsBegin, i - digitsBegin).toInt(&ok);
    if (!ok || row < 1 || col < 1)
        return false;
    t.col = col;
    t.row = row;
    *endOut = i;
    return true;
}

// A single leading '=' is skipped, and whitespace between tokens is ignored.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    if (i < n && s[i] == u'=')
        ++i;
    while (true) {
        while (i < n && s[i].isSpace())
            ++i;
        Token t;
        t.begin = i;
        if (i >= n) {
            t.type = Token::Type::End;
            t.end = i;
            out.push_back(t);
            return out;
        }
        const QChar c = s[i];
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                int k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
            }
            bool ok = false;
            t.number = s.mid(i, j - i).toDouble(&ok);
            t.type = ok ? Token::Type::Number : Token::Type::Bad;
            t.end = j;
            i = j;
            out.push_back(t);
            continue;
        }
        // Tried before the other cases because '#' alone would be Bad. Case does not matter.
        if (s.mid(i, 5).compare(QLatin1String("#REF!"), Qt::CaseInsensitive) == 0) {
            t.type = Token::Type::RefError;
            t.end = i + 5;
            i += 5;
            out.push_back(t);
            continue;
        }
        // A reference with a sheet prefix: 'label'!A1 or label!A1.
        if (c == u'\'') {
            // A doubled quote inside the label is one quote: 'Q1''s'!B2 gives label "Q1's". A
            // missing closing quote, or a quote not followed by "!" and a cell, makes the token
            // Bad.
            int j = i + 1;
            QString label;
            while (j < n) {
                if (s[j] == u'\'') {
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        label += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                label += s[j++];
            }
            int end = 0;
            if (j + 1 < n && s[j] == u'\'' && s[j + 1] == u'!' && matchCell(s, j + 2, t, &end)) {
                t.type = Token::Type::Ref;
                t.sheet = label;
                t.sheetEnd = j + 2;
                t.end = end;
                i = end;
                out.push_back(t);
                continue;
            }
            t.type = Token::Type::Bad;
            out.push_back(t);
            return out;
        }
        // A cell is tried first, so "A1" is a reference and "SUM" a name. An underscore can begin
        // a name but never a cell.
        if (c == u'$' || c.isLetter() || c == u'_') {
            int end = 0;
            if (matchCell(s, i, t, &end)) {
                t.type = Token::Type::Ref;
                t.sheetEnd = i;
                t.end = end;
                i = end;
                out.push_back(t);
                continue;
            }
            int j = i;
            while (j < n && isIdentChar(s[j]))
                ++j;
            // Only reached when c is a '$' that begins no cell, as in "$x".
            if (j == i) {
                t.type = Token::Type::Bad;
                out.push_back(t);
                return out;
            }
            const QString ident = s.mid(i, j - i);
            // A name directly followed by '!' is a sheet prefix, and a cell must follow it;
            // "Data!X" is Bad.
            if (j < n && s[j] == u'!') {
                if (matchCell(s, j + 1, t, &end)) {
                    t.type = Token::Type::Ref;
                    t.sheet = ident;
                    t.sheetEnd = j + 1;
                    t.end = end;
                    i = end;
                    out.push_back(t);
                    continue;
                }
                t.type = Token::Type::Bad;
                out.push_back(t);
                return out;
            }
            t.type = Token::Type::Name;
            // Upper-cased so that function names match whatever their case.
            t.text = ident.toUpper();
            t.end = j;
            i = j;
            out.push_back(t);
            continue;
        }
        t.end = i + 1;
        switch (c.unicode()) {
        case u'(': t.type = Token::Type::LParen; break;
        case u')': t.type = Token::Type::RParen; break;
        case u',': t.type = Token::Type::Comma; break;
        case u':': t.type = Token::Type::Colon; break;
        // '%' is a postfix operator; the parser decides whether '+' and '-' are unary or binary.
        case u'+': case u'-': case u'*': case u'/': case u'%': case u'=':
            t.type = Token::Type::Op;
            t.text = c;
            break;
        case u'<': case u'>':
            t.type = Token::Type::Op;
            t.text = c;
            // Joins "<=", ">=" and "<>"; "><" stays two tokens.
            if (i + 1 < n && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) {
                t.text += s[i + 1];
                t.end = i + 2;
            }
            break;
        default:
            t.type = Token::Type::Bad;
            out.push_back(t);
            return out;
        }
        i = t.end;
        out.push_back(t);
    }
}

// ---- Parser --------------------------------------------------------------------------------

class Parser {
public:
    // The tokens must end with an End token; parse refuses a Bad one before building the parser.
    explicit Parser(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    // After a whole comparison parses, any token but End is an error. The error given out is the
    // first one recorded, and any recorded error gives nullptr.
    ExprPtr parseAll(QString* error)
    {
        ExprPtr e = parseCompare();
        if (e && peek().type != Token::Type::End)
            fail(QStringLiteral("unexpected text at %1").arg(peek().begin));
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return nullptr;
        }
        return e;
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    // Never moves past the last token, so after reaching End both peek and next keep returning
    // End.
    const Token& next() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    bool isOp(const char* op) const { return peek().type == Token::Type::Op && peek().text == QLatin1String(op); }
    // Only the first message is kept, since it is the one nearest the fault; outer callers then
    // just return null.
    ExprPtr fail(const QString& message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return nullptr;
    }
    static ExprPtr binary(Expr::Op op, ExprPtr a, ExprPtr b)
    {
        auto e = std::make_shared<Expr>();
        e->op = op;
        e->args = {std::move(a), std::move(b)};
        return e;
    }

    // Lowest precedence and at most one comparison: in "1<2<3" the "<3" is left over, and parseAll
    // reports unexpected text.
    ExprPtr parseCompare()
    {
        ExprPtr left = parseSum();
        if (!left)
            return nullptr;
        static const struct { const char* text; Expr::Op op; } ops[] = {
            {"=", Expr::Op::Eq}, {"<>", Expr::Op::Ne}, {"<", Expr::Op::Lt},
            {">", Expr::Op::Gt}, {"<=", Expr::Op::Le}, {">=", Expr::Op::Ge}};
        for (const auto& o : ops) {
            if (isOp(o.text)) {
                next();
                ExprPtr right = parseSum();
                return right ? binary(o.op, left, right) : nullptr;
            }
        }
        return left;
    }

    // Left-associative: 1-2-3 is (1-2)-3.
    ExprPtr parseSum()
    {
        ExprPtr left = parseProduct();
        while (left && (isOp("+") || isOp("-"))) {
            const Expr::Op op = next().text == QLatin1String("+") ? Expr::Op::Add : Expr::Op::Sub;
            ExprPtr right = parseProduct();
            if (!right)
                return nullptr;
            left = binary(op, left, right);
        }
        return left;
    }

    // Binds tighter than + and -: 1+2*3 is 1+(2*3).
    ExprPtr parseProduct()
    {
        ExprPtr left = parseUnary();
        while (left && (isOp("*") || isOp("/"))) {
            const Expr::Op op = next().text == QLatin1String("*") ? Expr::Op::Mul : Expr::Op::Div;
            ExprPtr right = parseUnary();
            if (!right)
                return nullptr;
            left = binary(op, left, right);
        }
        return left;
    }

    // Unary signs bind tighter than * and / and may repeat: "--2" is 2. A unary plus adds no node.
    // '%' binds tighter still, so -50% is -(50%), and "50%%" is 0.005.
    ExprPtr parseUnary()
    {
        if (isOp("-") || isOp("+")) {
            const bool neg = next().text == QLatin1String("-");
            ExprPtr inner = parseUnary();
            if (!inner || !neg)
                return inner;
            auto e = std::make_shared<Expr>();
            e->op = Expr::Op::Neg;
            e->args = {inner};
            return e;
        }
        ExprPtr e = parsePrimary();
        while (e && isOp("%")) {
            next();
            auto p = std::make_shared<Expr>();
            p->op = Expr::Op::Percent;
            p->args = {e};
            e = p;
        }
        return e;
    }

    ExprPtr parsePrimary()
    {
        const Token t = next();
        switch (t.type) {
        case Token::Type::Number: {
            auto e = std::make_shared<Expr>();
            e->number = t.number;
            return e;
        }
        // In "#REF!:B2" the colon and the token after it are skipped, whatever that token is, so a
        // range with a lost corner becomes a single error node.
        case Token::Type::RefError: {
            auto e = std::make_shared<Expr>();
            e->op = Expr::Op::Error;
            if (peek().type == Token::Type::Colon) {
                next();
                next();
            }
            return e;
        }
        case Token::Type::Ref: {
            auto e = std::make_shared<Expr>();
            e->op = Expr::Op::Ref;
            e->sheet = t.sheet;
            e->col1 = e->col2 = t.col;
            e->row1 = e->row2 = t.row;
            // The corners are put in order, so B3:A1 equals A1:B3. The sheet is the first
            // corner's; a prefix on the second corner is not kept.
            if (peek().type == Token::Type::Colon) {
                next();
                const Token u = next();
                // A1:#REF! is also an error value, not a parse error.
                if (u.type == Token::Type::RefError) {
                    e->op = Expr::Op::Error;
                    return e;
                }
                if (u.type != Token::Type::Ref)
                    return fail(QStringLiteral("a range needs two cells"));
                e->op = Expr::Op::Range;
                e->col1 = std::min(t.col, u.col);
                e->col2 = std::max(t.col, u.col);
                e->row1 = std::min(t.row, u.row);
                e->row2 = std::max(t.row, u.row);
            }
            return e;
        }
        case Token::Type::Name: {
            // A name is only valid as a function call; the argument counts are checked at
            // evaluation, where a wrong count gives an error value.
            if (peek().type != Token::Type::LParen)
                return fail(QStringLiteral("unknown name %1").arg(t.text));
            next();
            static const QStringList known = {QStringLiteral("SUM"), QStringLiteral("AVERAGE"),
                                              QStringLiteral("MIN"), QStringLiteral("MAX"),
                                              QStringLiteral("COUNT"), QStringLiteral("ABS"),
                                              QStringLiteral("ROUND"), QStringLiteral("INT"),
                                              QStringLiteral("IF")};
            if (!known.contains(t.text))
                return fail(QStringLiteral("unknown function %1").arg(t.text));
            auto e = std::make_shared<Expr>();
            e->op = Expr::Op::Call;
            e->name = t.text;
            // An empty argument list is allowed, so SUM() parses and gives 0.
            if (peek().type != Token::Type::RParen) {
                while (true) {
                    ExprPtr arg = parseCompare();
                    if (!arg)
                        return nullptr;
                    e->args.push_back(arg);
                    if (peek().type == Token::Type::Comma) {
                        next();
                        continue;
                    }
                    break;
                }
            }
            // Arguments not separated by commas end up here: "SUM(1 2)" reports a missing ')'.
            if (next().type != Token::Type::RParen)
                return fail(QStringLiteral("missing )"));
            return e;
        }
        case Token::Type::LParen: {
            ExprPtr e = parseCompare();
            if (!e)
                return nullptr;
            if (next().type != Token::Type::RParen)
                return fail(QStringLiteral("missing )"));
            return e;
        }
        default:
            return fail(QStringLiteral("unexpected text at %1").arg(t.begin));
        }
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    QString m_error;
};

// ---- Evaluation ----------------------------------------------------------------------------

using Value = std::optional<double>;

// Calls `f` for each number an argument gives (a range gives its cells); false on an error.
template<typename F>
bool eachNumber(const Expr& arg, Context& ctx, bool numbersOnly, F&& f);

// Each node gives a value or nullopt; the first nullopt met is passed up as the result.
Value eval(const Expr& e, Context& ctx)
{
    switch (e.op) {
    case Expr::Op::Number:
        return e.number;
    case Expr::Op::Ref:
        return ctx.value(e.sheet, e.col1, e.row1);
    // Every cell is added here (numbersOnly is false), so =A1:A3 equals SUM(A1:A3).
    case Expr::Op::Range:
        // A range outside a function is its sum, which is what a total means.
        {
            double sum = 0;
            if (!eachNumber(e, ctx, false, [&](double v) { sum += v; }))
                return std::nullopt;
            return sum;
        }
    case Expr::Op::Error:
        return std::nullopt;
    case Expr::Op::Neg: {
        const Value v = eval(*e.args[0], ctx);
        return v ? Value(-*v) : v;
    }
    case Expr::Op::Percent: {
        const Value v = eval(*e.args[0], ctx);
        return v ? Value(*v / 100.0) : v;
    }
    // Calls are handled after the switch.
    case Expr::Op::Call:
        break;
    // The left operand is evaluated first, and an error there returns before the right one is
    // evaluated.
    default: {
        const Value a = eval(*e.args[0], ctx);
        if (!a)
            return a;
        const Value b = eval(*e.args[1], ctx);
        if (!b)
            return b;
        switch (e.op) {
        case Expr::Op::Add: return *a + *b;
        case Expr::Op::Sub: return *a - *b;
        case Expr::Op::Mul: return *a * *b;
        case Expr::Op::Div:
            // Dividing by zero is an error, not infinity.
            if (*b == 0)
                return std::nullopt;
            return *a / *b;
        // Comparisons give 1 for true and 0 for false; IF takes any nonzero value as true.
        case Expr::Op::Eq: return *a == *b ? 1.0 : 0.0;
        case Expr::Op::Ne: return *a != *b ? 1.0 : 0.0;
        case Expr::Op::Lt: return *a < *b ? 1.0 : 0.0;
        case Expr::Op::Gt: return *a > *b ? 1.0 : 0.0;
        case Expr::Op::Le: return *a <= *b ? 1.0 : 0.0;
        case Expr::Op::Ge: return *a >= *b ? 1.0 : 0.0;
        default: return std::nullopt;
        }
    }
    }

    // Functions.
    const QString& name = e.name;
    // Only the chosen branch is evaluated, so an error in the other branch does not matter. IF(0,
    // x) without a third argument gives 0.
    if (name == QLatin1String("IF")) {
        if (e.args.size() < 2 || e.args.size() > 3)
            return std::nullopt;
        const Value c = eval(*e.args[0], ctx);
        if (!c)
            return c;
        if (*c != 0)
            return eval(*e.args[1], ctx);
        return e.args.size() == 3 ? eval(*e.args[2], ctx) : Value(0.0);
    }
    if (name == QLatin1String("ABS") || name == QLatin1String("INT")) {
        if (e.args.size() != 1)
            return std::nullopt;
        const Value v = eval(*e.args[0], ctx);
        if (!v)
            return v;
        // INT floors, so INT(-2.5) is -3 and INT(2.5) is 2.
        return name == QLatin1String("ABS") ? std::fabs(*v) : std::floor(*v);
    }
    if (name == QLatin1String("ROUND")) {
        // A second argument is optional (0 digits). It is truncated toward zero, so 1.9 means 1,
        // and a negative count rounds left of the point: ROUND(1234, -2) scales by 0.01 to 12.34,
        // rounds to 12 and divides back to 1200.
        if (e.args.empty() || e.args.size() > 2)
            return std::nullopt;
        const Value v = eval(*e.args[0], ctx);
        const Value d = e.args.size() == 2 ? eval(*e.args[1], ctx) : Value(0.0);
        if (!v || !d)
            return std::nullopt;
        const double p = std::pow(10.0, std::trunc(*d));
        // Half away from zero, as spreadsheets round; the small nudge absorbs binary fractions.
        const double scaled = *v * p;
        // Example: 1.005 * 100 is 100.49999999999999 in binary; the nudge lifts it past .5, so
        // ROUND(1.005, 2) gives 1.01 and not 1.
        return std::round(scaled + (scaled >= 0 ? 1e-9 : -1e-9)) / p;
    }
    // Shared by SUM, COUNT, AVERAGE, MIN and MAX. Only SUM reads cells that the context reports as
    // not numbers; the others skip them. Arguments that are not references are always counted, so
    // COUNT(1, 2) is 2.
    double sum = 0, mn = std::numeric_limits<double>::infinity(), mx = -mn;
    int count = 0;
    const bool numbersOnly = name != QLatin1String("SUM");
    for (const ExprPtr& arg : e.args) {
        const bool ok = eachNumber(*arg, ctx, numbersOnly, [&](double v) {
            sum += v;
            mn = std::min(mn, v);
            mx = std::max(mx, v);
            ++count;
        });
        if (!ok)
            return std::nullopt;
    }
    if (name == QLatin1String("SUM"))
        return sum;
    if (name == QLatin1String("COUNT"))
        return double(count);
    // An AVERAGE over no numbers is an error, while MIN and MAX over no numbers give 0.
    if (name == QLatin1String("AVERAGE"))
        return count ? Value(sum / count) : std::nullopt;
    if (name == QLatin1String("MIN"))
        return count ? mn : 0.0;
    if (name == QLatin1String("MAX"))
        return count ? mx : 0.0;
    // Reached only by a call name that none of the branches above handles.
    return std::nullopt;
}

template<typename F>
bool eachNumber(const Expr& arg, Context& ctx, bool numbersOnly, F&& f)
{
    // A single reference is walked as a one-cell range so the numbersOnly filter applies to it
    // too. A skipped cell's value is never read, so an error in such a cell cannot stop the walk;
    // any other cell's error stops it and gives false.
    if (arg.op == Expr::Op::Range || arg.op == Expr::Op::Ref) {
        for (int r = arg.row1; r <= arg.row2; ++r) {
            for (int c = arg.col1; c <= arg.col2; ++c) {
                if (numbersOnly && !ctx.isNumber(arg.sheet, c, r))
                    continue;
                const Value v = ctx.value(arg.sheet, c, r);
                if (!v)
                    return false;
                f(*v);
            }
        }
        return true;
    }
    const Value v = eval(arg, ctx);
    if (!v)
        return false;
    f(*v);
    return true;
}

// ---- Rewriting references --------------------------------------------------------------------

QString refText(const Token& t, int col, int row)
{
    // Writes the column and row given, keeping the '$' marks of the original token.
    QString s;
    if (t.absCol)
        s += u'$';
    s += columnName(col);
    if (t.absRow)
        s += u'$';
    s += QString::number(row);
    return s;
}

// Applies `map` to every reference and range of the formula. `map` gets the range corners
// (a single cell has equal corners) and the sheet; it returns false to turn the reference
// into "#REF!".
template<typename Map>
QString rewrite(const QString& text, Map&& map)
{
    // Ranges are found as two Ref tokens joined by a colon, and map gets both corners in one call.
    // Text between references, the leading '=' included, is copied unchanged: with map moving rows
    // down one, "=A1 + B2" becomes "=A2 + B3".
    const std::vector<Token> tokens = tokenize(text);
    QString out;
    int copied = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // Unreadable text is returned as it came, so rewriting never damages a formula it cannot
        // read.
        if (t.type == Token::Type::Bad)
            return text;
        if (t.type != Token::Type::Ref)
            continue;
        const bool range = i + 2 < tokens.size() && tokens[i + 1].type == Token::Type::Colon
                           && tokens[i + 2].type == Token::Type::Ref;
        const Token& u = range ? tokens[i + 2] : t;
        int c1 = t.col, r1 = t.row, c2 = u.col, r2 = u.row;
        const bool ok = map(t.sheet, range, c1, r1, c2, r2);
        out += text.mid(copied, t.begin - copied);
        if (!ok) {
            out += QStringLiteral("#REF!");
        } else {
            // The sheet prefix is copied as written, quotes and doubled quotes included.
            out += text.mid(t.begin, t.sheetEnd - t.begin);
            out += refText(t, c1, r1);
            if (range) {
                // The text between the corners (the colon and any spaces) and the second corner's
                // own prefix are kept too.
                out += text.mid(t.end, u.begin - t.end);
                out += text.mid(u.begin, u.sheetEnd - u.begin);
                out += refText(u, c2, r2);
            }
        }
        // copied moves to the end of the last corner handled; when the reference became "#REF!",
        // the whole range is replaced by that one word.
        copied = u.end;
        if (range)
            i += 2;
    }
    out += text.mid(copied);
    return out;
}

} // namespace

ExprPtr parse(const QString& text, QString* error)
{
    std::vector<Token> tokens = tokenize(text);
    // The parser has no case for Bad, so it is refused here with the offset where reading stopped.
    if (!tokens.empty() && tokens.back().type == Token::Type::Bad) {
        if (error)
            *error = QStringLiteral("unexpected text at %1").arg(tokens.back().begin);
        return nullptr;
    }
    return Parser(std::move(tokens)).parseAll(error);
}

std::optional<double> evaluate(const Expr& expr, Context& context)
{
    // Infinity and NaN also count as errors: 1e308*10 gives nullopt. Only the final value is
    // checked.
    const Value v = eval(expr, context);
    if (v && !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::vector<RefSpan> references(const QString& text)
{
    std::vector<RefSpan> out;
    // Corners are put in order because rewrite passes them as written: B2:A1 is listed as A1 to
    // B2. The sheet name is the unquoted label, empty when there is no prefix.
    rewrite(text, [&](const QString& sheet, bool, int& c1, int& r1, int& c2, int& r2) {
        out.push_back({sheet, std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)});
        return true;
    });
    return out;
}

QString shiftRows(const QString& text, int at, int count)
{
    // Only references without a sheet prefix are passed to shiftInterval; prefixed ones are left
    // as they are.
    if (count == 0)
        return text;
    return rewrite(text, [&](const QString& sheet, bool, int&, int& r1, int&, int& r2) {
        if (!sheet.isEmpty())
            return true;
        return shiftInterval(r1, r2, at, count);
    });
}

QString shiftCols(const QString& text, int at, int count)
{
    if (count == 0)
        return text;
    // The same as shiftRows, applied to the columns of references without a sheet prefix.
    return rewrite(text, [&](const QString& sheet, bool, int& c1, int&, int& c2, int&) {
        if (!sheet.isEmpty())
            return true;
        return shiftInterval(c1, c2, at, count);
    });
}

// Moves the parts of each reference that have no '$', as when a formula is copied to another cell:
// moving "=A1+$B$2" by one column and one row gives "=B2+$B$2". Each range corner is moved on its
// own, and a corner pushed below column or row 1 becomes "#REF!", which the parser then reads as
// an error for the whole range.
QString offset(const QString& text, int dcol, int drow)
{
    if (dcol == 0 && drow == 0)
        return text;
    const std::vector<Token> tokens = tokenize(text);
    QString out;
    int copied = 0;
    for (const Token& t : tokens) {
        if (t.type == Token::Type::Bad)
            return text;
        if (t.type != Token::Type::Ref)
            continue;
        const int col = t.absCol ? t.col : t.col + dcol;
        const int row = t.absRow ? t.row : t.row + drow;
        out += text.mid(copied, t.begin - copied);
        if (col < 1 || row < 1)
            out += QStringLiteral("#REF!");
        else
            out += text.mid(t.begin, t.sheetEnd - t.begin) + refText(t, col, row);
        copied = t.end;
    }
    out += text.mid(copied);
    return out;
}

} // namespace vantrel::sheet::formula
