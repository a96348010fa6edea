/*
 * Reads and writes the parenthesised NAME=VALUE syntax of connect descriptors. Reader is a
 * recursive-descent parser over a view with one cursor: readPair reads "(name=", then either
 * nested pairs or one literal, then ")". wholeText accepts nothing but blanks after the outer
 * pair. The first problem met is kept and handed out by parseNameValue. writeNameValue goes the
 * other way, writing each literal bare, quoted or escaped so that the reader can take it back.
 */
#include "NameValueText.h"

#include "ThinTexts.h"

#include <algorithm>

namespace {

// The thin driver and the listener stop at the same depth; deeper nesting is
// no descriptor a user writes.
constexpr int deepestNesting = 64;

// These end a bare literal; a backslash before one keeps it in the literal.
bool isDelimiter(QChar c)
{
    return c == u'(' || c == u')' || c == u'=' || c == u',';
}

class Reader
{
public:
    explicit Reader(QStringView text) : m_text(text) {}

    std::optional<NameValue> wholeText()
    {
        std::optional<NameValue> pair = readPair(0);
        if (pair && !atEnd())
            return fail(ThinTexts::endOfText());
        return pair;
    }

    QString problem;

private:
    // The reading stops at the first problem; a caller up the nesting does
    // not replace it.
    std::nullopt_t failWith(const QString &text)
    {
        // Only the first message is kept, so the position reported is where reading first went
        // wrong.
        if (problem.isEmpty())
            problem = text;
        return std::nullopt;
    }
    std::nullopt_t fail(const QString &expected) { return failWith(ThinTexts::expectedAt(expected, m_at)); }

    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
    }

    bool atEnd()
    {
        skipBlanks();
        return m_at == m_text.size();
    }

    bool take(QChar c)
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool next(QChar c)
    {
        skipBlanks();
        return m_at < m_text.size() && m_text[m_at] == c;
    }

    // A bare literal (trailing blanks dropped, inner ones kept) or a quoted one.
    std::optional<QString> readLiteral()
    {
        skipBlanks();
        if (m_at < m_text.size() && (m_text[m_at] == u'"' || m_text[m_at] == u'\'')) {
            const QChar quote = m_text[m_at];
            // A quoted literal has no escapes and ends at the next quote of the same kind; if it
            // is never closed, the error points at the opening quote.
            const qsizetype close = m_text.indexOf(quote, m_at + 1);
            if (close < 0)
                return failWith(ThinTexts::unclosedQuote(m_at));
            QString literal = m_text.mid(m_at + 1, close - m_at - 1).toString();
            m_at = close + 1;
            return literal;
        }
        QString literal;
        qsizetype keptLength = 0; // up to the last character that is not a trailing blank
        while (m_at < m_text.size() && !isDelimiter(m_text[m_at])) {
            QChar c = m_text[m_at++];
            const bool escaped = c == u'\\' && m_at < m_text.size();
            if (escaped)
                c = m_text[m_at++];
            literal.append(c);
            if (escaped || !c.isSpace())
                keptLength = literal.size();
        }
        literal.truncate(keptLength);
        return literal;
    }

    std::optional<NameValue> readPair(int depth)
    {
        // The top level is depth 0, so 65 levels of pairs are accepted.
        if (depth > deepestNesting)
            return failWith(ThinTexts::nestedTooDeep(m_at));
        if (!take(u'('))
            return fail(ThinTexts::openParenthesis());
        std::optional<QString> name = readLiteral();
        if (!name)
            return std::nullopt;
        if (name->isEmpty())
            return fail(ThinTexts::parameterName());
        if (!take(u'='))
            return fail(ThinTexts::equalsSign());
        NameValue pair{*name, {}, {}};
        // A pair has either children or a value: "(A=)" is an empty value, and "(A=(B=1)x)" fails
        // at x, where ")" is expected.
        if (next(u'(')) {
            while (next(u'(')) {
                std::optional<NameValue> child = readPair(depth + 1);
                if (!child)
                    return std::nullopt;
                pair.children.append(std::move(*child));
            }
        } else {
            std::optional<QString> value = readLiteral();
            if (!value)
                return std::nullopt;
            pair.value = std::move(*value);
        }
        if (!take(u')'))
            return fail(ThinTexts::closeParenthesis());
        return pair;
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

bool writtenBare(const QString &literal)
{
    return std::all_of(literal.begin(), literal.end(), [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || QStringView(u"._-/:@%$+*").contains(c);
    });
}

QString writtenLiteral(const QString &literal)
{
    if (writtenBare(literal)) // an empty one too: "(SERVICE_NAME=)" reads back empty
        return literal;
    if (!literal.contains(u'"'))
        return u'"' + literal + u'"';
    if (!literal.contains(u'\''))
        return u'\'' + literal + u'\'';
    // When the literal holds both kinds of quote, it is written bare with backslashes, e.g. a"b'c
    // as a\"b\'c.
    QString escaped;
    for (const QChar c : literal) {
        if (isDelimiter(c) || c.isSpace() || c == u'\\' || c == u'"' || c == u'\'' || c == u'#')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

// Returns the first child with that name; the pointer lasts only while children is unchanged.
const NameValue *NameValue::child(QStringView childName) const
{
    for (const NameValue &candidate : children) {
        if (candidate.isNamed(childName))
            return &candidate;
    }
    return nullptr;
}

std::optional<NameValue> parseNameValue(QStringView text, QString *problem)
{
    Reader reader(text);
    std::optional<NameValue> pair = reader.wholeText();
    // problem may be null and is written only on failure.
    if (!pair && problem)
        *problem = reader.problem;
    return pair;
}

QString writeNameValue(const NameValue &pair)
{
    QString text = u'(' + writtenLiteral(pair.name) + u'=';
    // A value is written only for a pair without children, and nothing goes between pairs, so a
    // DESCRIPTION with one ADDRESS writes as "(DESCRIPTION=(ADDRESS=...))".
    if (pair.children.isEmpty())
        text += writtenLiteral(pair.value);
    for (const NameValue &child : pair.children)
        text += writeNameValue(child);
    return text + u')';
}
