#include "TnsNamesFile.h"

#include "ThinTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// As deep as Oracle's own readers follow IFILE; it also ends a file that
// includes itself.
constexpr int deepestInclude = 4;

// The line up to a '#' that is not inside quotes.
QString withoutComment(const QString &line)
{
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'#') {
            return line.left(i);
        }
    }
    return line;
}

bool continuesEntry(const QString &line)
{
    const QChar first = line.front();
    return first == u' ' || first == u'\t' || first == u'(' || first == u')';
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

class Search
{
public:
    Search(const QString &alias, QStringList *searched) : m_alias(alias), m_searched(searched) {}

    void readFile(const QString &path, int depth)
    {
        if (depth > deepestInclude)
            return;
        QFile file(path);
        if (!file.exists()) {
            m_searched->append(ThinTexts::tnsFileMissing(path));
            return;
        }
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_searched->append(ThinTexts::tnsFileUnreadable(path, file.errorString()));
            return;
        }
        m_searched->append(ThinTexts::tnsFileRead(path));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        QString entry;
        for (const QString &line : lines) {
            if (line.isEmpty() || line.front() == u'#')
                continue;
            if (continuesEntry(line)) {
                entry += u' ' + withoutComment(line);
                continue;
            }
            takeEntry(entry, path, depth);
            entry = withoutComment(line);
        }
        takeEntry(entry, path, depth);
    }

    std::optional<TnsEntry> found;

private:
    void takeEntry(const QString &entry, const QString &path, int depth)
    {
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0)
            return;
        const QString value = entry.mid(equals + 1).trimmed();
        for (const QString &name : entry.left(equals).split(u',')) {
            const QString alias = name.trimmed();
            if (alias.compare(QStringLiteral("IFILE"), Qt::CaseInsensitive) == 0) {
                const QString included = QFileInfo(path).dir().filePath(unquoted(value));
                readFile(QDir::cleanPath(included), depth + 1);
            } else if (alias.compare(m_alias, Qt::CaseInsensitive) == 0) {
                found = TnsEntry{value, path};
            }
        }
    }

    QString m_alias;
    QStringList *m_searched;
};

} // namespace

std::optional<TnsEntry> findTnsEntry(const QString &path, const QString &alias, QStringList *searched)
{
    Search search(alias, searched);
    search.readFile(path, 0);
    return search.found;
}
