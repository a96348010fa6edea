// The statements the sample server can answer, matched byte for byte as the
// client sends them (every line ending in CR LF), and the failure any other
// text gets.
#pragma once

#include "ResultTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct KnownStatement {
    std::string_view text;
    bool readsDictionary; // DBA_ and V$ views: privileged accounts only
    // v$session holds `generatedSessions` made-up rows when set.
    ResultTable (*run)(std::optional<std::size_t> generatedSessions);
};

// The answers given so far, one per statement: the sample data change only
// with the size of v$session and, in a demo, with the instance's clock
// (sampleClock(), a second at a time), so a repeated execute costs nothing.
class AnswerCache
{
public:
    std::shared_ptr<const ResultTable> answer(const KnownStatement &statement,
                                              std::optional<std::size_t> generatedSessions);

private:
    struct Entry {
        const KnownStatement *statement;
        std::optional<std::size_t> generatedSessions;
        std::int64_t clock;
        std::shared_ptr<const ResultTable> result;
    };
    std::vector<Entry> m_entries;
};

// Null when the server does not know the text.
const KnownStatement *findStatement(std::string_view text);

// The literal of the statement-text query of the activity window, which
// reads v$sqltext_with_newlines; nothing for any other text, or when what
// stands between the quotes is not one plain literal.
std::optional<std::string> sqlTextRequest(std::string_view text);

// What the server makes of a statement text: its rows, or the ORA error it
// gives (a text it does not know, or the dictionary read by an account that
// may not).
struct StatementAnswer {
    int code = 0;
    std::shared_ptr<const ResultTable> result; // null when code is not 0
};
StatementAnswer answerStatement(std::string_view text, bool privileged, AnswerCache &answers,
                                std::optional<std::size_t> generatedSessions);

// The ORA error the server gives a text it does not know: 900 unless it is a
// query, then 942.
int unknownStatementError(std::string_view text);

// 1 for SELECT, the OCI_STMT_* code of the leading keyword otherwise, 0 unknown.
int statementType(std::string_view text);

} // namespace standin
