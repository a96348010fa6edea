// Oracle Net's name-value syntax, as connect descriptors and tnsnames.ora
// entries are written: (NAME=value) or (NAME=(CHILD=...)(CHILD=...)).
// Threads: any.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

struct NameValue
{
    QString name;   // as written; names compare case-insensitively
    QString value;  // the literal, without its quotes or escapes; empty for a list
    QList<NameValue> children;

    // The first child called `childName`, in any case; null when there is none.
    const NameValue *child(QStringView childName) const;
    bool isNamed(QStringView other) const { return name.compare(other, Qt::CaseInsensitive) == 0; }
};

// One pair filling the whole text (blanks around it allowed). A literal runs
// to the next parenthesis, '=' or ','; a backslash takes the next character
// as it is, and a value in double or single quotes may hold any of them.
// Nothing, with `problem` saying where the reading stopped, when the text is
// not one well-formed pair.
std::optional<NameValue> parseNameValue(QStringView text, QString *problem);

// `pair` as descriptor text that parseNameValue() reads back as the same
// pair: a name or value of letters, digits and "._-/:@%$+*" is written as
// it is, any other in quotes (or, holding both kinds of quote, with each
// character that would end it escaped), so that no value can add or close
// a parameter.
QString writeNameValue(const NameValue &pair);
