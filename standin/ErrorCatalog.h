// The ORA errors the stand-in raises, with the classic wording of the server,
// and which of them mean that the caller broke the client's rules.
#pragma once

#include <string>

namespace standin {

// "ORA-01017: invalid username/password; logon denied" (no newline).
std::string oraText(int code);

// True when raising `code` means the caller misused the client, so it counts
// as misuse; false for what a correct program meets (bad password, lost link).
bool isMisuse(int code);

// Throws the ClientError of `code`, misuse as isMisuse() says.
[[noreturn]] void raise(int code);

// Throws `code` as an answer a correct caller may get here, whatever
// isMisuse() says of it elsewhere.
[[noreturn]] void raiseAnswer(int code);

// Throws a refused-handle ClientError: the entry point answers OCI_INVALID_HANDLE.
[[noreturn]] void raiseInvalidHandle(const char *what);

} // namespace standin
