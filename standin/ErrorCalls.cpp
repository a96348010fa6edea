// OCIErrorGet: the one record a call left on an error handle, worded as the
// server words it and ended by a newline, like the real client's text.
#include "Exports.h"

#include "Call.h"

#include <algorithm>
#include <cstring>

using namespace oci;
using namespace standin;

sword OCIErrorGet(void *hndlp, ub4 recordno, OraText *, sb4 *errcodep, OraText *bufp, ub4 bufsiz, ub4 type)
{
    return runCall("OCIErrorGet", nullptr, [&](Call &call) {
        call.note("record=" + std::to_string(recordno));
        if (type != HTYPE_ERROR && type != HTYPE_ENV)
            raiseInvalidHandle("errors are read from an error or environment handle");
        Handle &handle = call.handleOfType(hndlp, type);
        // Environment calls leave no record: they answer by their status alone.
        if (type == HTYPE_ENV || recordno != 1)
            return NO_DATA;
        const auto &pending = static_cast<ErrorHandle &>(handle).pending;
        if (!pending)
            return NO_DATA;
        if (errcodep)
            *errcodep = pending->code;
        if (bufp && bufsiz > 0) {
            const std::string text = pending->text + '\n';
            const std::size_t length = std::min<std::size_t>(text.size(), bufsiz - 1);
            std::memcpy(bufp, text.data(), length);
            bufp[length] = '\0';
        }
        return SUCCESS;
    });
}
