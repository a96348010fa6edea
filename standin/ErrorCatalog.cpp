// Message texts as a 19c server words them; codes not listed get the
// server's own "message not found" text so that any injected code reads true.
#include "ErrorCatalog.h"

#include "ClientError.h"

#include <cstdio>
#include <string_view>

namespace standin {
namespace {

// The misuse flag marks codes that only a caller breaking the client's rules should meet; isMisuse
// reads it.
struct CatalogEntry {
    int code;
    std::string_view text;
    bool misuse;
};

// Each code appears once, and find scans the whole table in order, so an entry's position only
// changes the lookup time.
constexpr CatalogEntry catalog[] = {
    {900, "invalid SQL statement", false},
    {932, "inconsistent datatypes", true},
    {942, "table or view does not exist", false},
    {1002, "fetch out of sequence", true},
    {1005, "null password given; logon denied", false},
    {1007, "variable not in select list", true},
    {1010, "invalid OCI operation", true},
    {1012, "not logged on", true},
    {1013, "user requested cancel of current operation", false},
    {1017, "invalid username/password; logon denied", false},
    {1031, "insufficient privileges", false},
    {1403, "no data found", false},
    {1405, "fetched column value is NULL", true},
    {1406, "fetched column value was truncated", true},
    {1455, "converting column overflows integer datatype", false},
    {3113, "end-of-file on communication channel", false},
    {3114, "not connected to ORACLE", false},
    {3127, "no new operations allowed until the active operation ends", true},
    {3156, "OCI call timed out", false},
    {4030, "out of process memory", false},
    {12154, "TNS:could not resolve the connect identifier specified", false},
    {12541, "TNS:no listener", false},
    {12705, "Cannot access NLS data files or invalid environment specified", true},
    {22053, "overflow error", false},
    {22060, "argument [2] is an invalid or uninitialized number", true},
    {24300, "bad value for mode", true},
    {24309, "already connected to a server", true},
    {24312, "illegal parameters specified for allocating user session", true},
    {24313, "user already authenticated", true},
    {24315, "illegal attribute type", true},
    {24328, "illegal attribute value", true},
    {24333, "zero iteration count", true},
    {24334, "no descriptor for this position", true},
    {24337, "statement handle not prepared", true},
    {24338, "statement handle not executed", true},
    {24345, "A Truncation or null fetch error occurred", false},
    {24373, "invalid length specified for statement", true},
    {24374, "define not done before fetch or execute and fetch", true},
    {28000, "the account is locked", false},
    {28002, "the password will expire within 7 days", false},
};

// Returns null for a code absent from the table, which oraText and isMisuse both handle.
const CatalogEntry *find(int code)
{
    for (const CatalogEntry &entry : catalog) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::string oraText(int code)
{
    char prefix[16];
    // Codes are zero-padded to five digits, so 932 reads "ORA-00932: inconsistent datatypes".
    std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
    if (const CatalogEntry *entry = find(code))
        return prefix + std::string(entry->text);
    // An unlisted code such as 99999 yields "ORA-99999: Message 99999 not found;  product=RDBMS;
    // facility=ORA", with the double space kept.
    return prefix + std::string("Message ") + std::to_string(code)
           + " not found;  product=RDBMS; facility=ORA";
}

bool isMisuse(int code)
{
    const CatalogEntry *entry = find(code);
    // Unlisted codes count as answers, not as misuse.
    return entry && entry->misuse;
}

void raise(int code)
{
    // The ClientError carries the code, the full text and the misuse flag; 1406, for example, is
    // thrown as misuse.
    throw ClientError(code, oraText(code), isMisuse(code));
}

void raiseAnswer(int code)
{
    // Same text as raise, but the misuse flag is forced off: raise(1406) counts as misuse while
    // raiseAnswer(1406) does not.
    throw ClientError(code, oraText(code), false);
}

void raiseInvalidHandle(const char *what)
{
    // No ORA text is built here; ClientError::invalidHandle receives only the description.
    throw ClientError::invalidHandle(what);
}

} // namespace standin
