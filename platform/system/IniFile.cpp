#include "IniFile.h"

#include "ChineseText.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vantrel {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool isSection(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool keyOf(const QString& line, QString* key, QString* value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = t.left(eq).trimmed();
    if (value)
        *value = t.mid(eq + 1).trimmed();
    return true;
}

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The file's content as lines, each kept as its bytes (without the line feed, with a carriage
// return it may end in) beside its text. A file that is not UTF-8 is read in the Chinese code page.
struct Lines {
    QList<QByteArray> raw;
    QStringList text;
    bool chinese = false; // not UTF-8: new lines are written in the same code page
    bool crlf = false;    // new lines end as the file's first line does
    bool endsInNewline = true;

    explicit Lines(const QByteArray& bytes)
    {
        if (bytes.isEmpty())
            return;
        const QByteArray body = bytes.startsWith(kUtf8Bom) ? bytes.mid(kUtf8Bom.size()) : bytes;
        chinese = !isUtf8(body);
        raw = bytes.split('\n');
        endsInNewline = bytes.endsWith('\n');
        if (endsInNewline)
            raw.removeLast();
        crlf = !raw.isEmpty() && raw.first().endsWith('\r');
        for (int i = 0; i < raw.size(); ++i)
            text << decode(i == 0 && raw[i].startsWith(kUtf8Bom) ? raw[i].mid(kUtf8Bom.size()) : raw[i]);
    }
    // Windows editors write Chinese text in code page 936.
    QString decode(const QByteArray& line) const
    {
        if (!chinese)
            return QString::fromUtf8(line);
        return decodeChinese(line).value_or(QString::fromLatin1(line));
    }
    QByteArray encode(const QString& line) const
    {
        const QByteArray out = chinese ? encodeChinese(line).value_or(line.toUtf8()) : line.toUtf8();
        return crlf ? out + '\r' : out;
    }
    void insert(int at, const QString& line)
    {
        raw.insert(at, encode(line));
        text.insert(at, line);
    }
    QByteArray bytes() const
    {
        QByteArray out;
        for (const QByteArray& line : raw)
            out += line + '\n';
        if (!endsInNewline && !out.isEmpty())
            out.chop(1);
        return out;
    }
};

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file a write goes to: the target of a symbolic link (which then stays a link), else the path.
QString writtenPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.symLinkTarget() : resolved;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QStringList IniFile::readLines() const
{
    return Lines(readBytes(path_)).text;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    QString current;
    bool inSection = false;
    for (const QString& line : readLines()) {
        if (isSection(line, &current)) {
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && keyOf(line, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return defaultValue;
}

QStringList IniFile::sections() const
{
    QStringList out;
    QString name;
    for (const QString& line : readLines())
        if (isSection(line, &name))
            out << name;
    return out;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value, QString* error)
{
    const QString target = writtenPath(path_);
    const QByteArray old = readBytes(target);
    Lines lines(old);
    const QString entry = key + QLatin1Char('=') + value;
    int sectionLine = -1;
    int lastInSection = -1;
    QString current;
    bool inSection = false;
    for (int i = 0; i < lines.text.size(); ++i) {
        if (isSection(lines.text[i], &current)) {
            if (inSection)
                break;
            inSection = current.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) {
                sectionLine = i;
                lastInSection = i;
            }
            continue;
        }
        QString k, v;
        if (inSection && keyOf(lines.text[i], &k, &v)) {
            lastInSection = i;
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                // The same value is not written again; a changed one replaces this line only.
                if (v == value.trimmed())
                    return true;
                lines.raw.removeAt(i);
                lines.text.removeAt(i);
                lines.insert(i, entry);
                return writeFileSafely(target, lines.bytes(), error);
            }
        }
    }
    // Every other line is kept as it is, also those this class does not understand.
    lines.endsInNewline = true;
    if (sectionLine < 0) {
        int at = lines.text.size();
        while (at > 0 && lines.text[at - 1].trimmed().isEmpty() && lines.raw[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, QLatin1Char('[') + section + QLatin1Char(']'));
        lines.insert(at + 1, entry);
    } else {
        lines.insert(lastInSection + 1, entry);
    }
    return writeFileSafely(target, lines.bytes(), error);
}

} // namespace vantrel
