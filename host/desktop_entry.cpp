/*
 * Converts between argument lists, Exec values and the text of desktop entry files. Two layers of
 * escaping are involved, and their order matters: writing quotes the arguments with execLine and
 * then applies escapeValue, while reading unescapes in readMainGroup and then splits with
 * parseExecLine. The functions share no state beyond the constant set of characters that force
 * quoting.
 */
#include "desktop_entry.h"

namespace velmora::host::desktop_entry {

namespace {
const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
}

QString quoteExecArgument(const QString &argument)
{
    QString out = argument;
    // A literal percent sign would otherwise read as a field code.
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty argument has to be written as "", or it would vanish between the separating spaces.
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    if (!needsQuotes)
        return out;
    QString quoted;
    // Works on the text with percent signs already doubled: a$b 5% becomes "a\$b 5%%", quotes
    // included.
    for (QChar c : out) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString execLine(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &a : arguments)
        parts << quoteExecArgument(a);
    return parts.join(QLatin1Char(' '));
}

QStringList parseExecLine(const QString &exec)
{
    // A separate inArgument flag, rather than a test for empty text, lets "" yield an empty
    // argument while a run of spaces yields none.
    QStringList args;
    QString current;
    bool inArgument = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                // Inside quotes a backslash makes the next character literal, so an escaped quote
                // does not end the argument.
                current += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument)
                args << current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            // A quote may also open in the middle of an argument: a"b c" gives the single argument
            // ab c.
            quoted = inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote discards the arguments collected so far as well.
    if (quoted)
        return {};
    if (inArgument)
        args << current;
    // Literal percent signs are written doubled, inside quotes or not.
    for (QString &a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

QString escapeValue(const QString &value)
{
    QString out;
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString unescapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // Unknown escapes keep their backslash, so \x stays \x.
        default: out += QLatin1Char('\\'); out += value[i];
        }
    }
    return out;
}

QMap<QString, QString> readMainGroup(const QByteArray &contents)
{
    QMap<QString, QString> keys;
    bool inMain = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        // Lines without an equals sign, or with nothing before it, are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inMain || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of several equal keys wins. Trimming comes before unescaping, so a space
        // written as \s at either end of the value survives.
        if (!keys.contains(key))
            keys.insert(key, unescapeValue(line.mid(eq + 1).trimmed()));
    }
    return keys;
}

} // namespace velmora::host::desktop_entry
