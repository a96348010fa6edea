// Reading the TIMESTAMP descriptors a fetch filled: the date and the time of
// day, fractions in nanoseconds.
#include "Exports.h"

#include "Call.h"

using namespace oci;
using namespace standin;

namespace {

// The value of a live timestamp descriptor in the environment of `hndl`
// (an environment or a session handle).
const standin::DateTime &timestampValue(Call &call, void *hndl, Error *err, const void *datetime)
{
    call.useErrorHandle(err);
    const Handle *owner = call.state().handles.find(hndl);
    if (!owner || (owner->type != HTYPE_ENV && owner->type != HTYPE_SESSION))
        raiseInvalidHandle("date and time are read through an environment or a session");
    call.handleOfType(hndl, owner->type);
    return call.handle<TimestampHandle>(datetime).value;
}

} // namespace

sword OCIDateTimeGetDate(void *hndl, Error *err, const oci::DateTime *datetime, sb2 *yr, ub1 *mnth, ub1 *dy)
{
    return runCall("OCIDateTimeGetDate", nullptr, [&](Call &call) {
        const standin::DateTime &value = timestampValue(call, hndl, err, datetime);
        if (!yr || !mnth || !dy)
            raise(24328);
        *yr = static_cast<sb2>(value.year);
        *mnth = static_cast<ub1>(value.month);
        *dy = static_cast<ub1>(value.day);
        return SUCCESS;
    });
}

sword OCIDateTimeGetTime(void *hndl, Error *err, oci::DateTime *datetime, ub1 *hr, ub1 *mm, ub1 *ss, ub4 *fsec)
{
    return runCall("OCIDateTimeGetTime", nullptr, [&](Call &call) {
        const standin::DateTime &value = timestampValue(call, hndl, err, datetime);
        if (!hr || !mm || !ss || !fsec)
            raise(24328);
        *hr = static_cast<ub1>(value.hour);
        *mm = static_cast<ub1>(value.minute);
        *ss = static_cast<ub1>(value.second);
        *fsec = static_cast<ub4>(value.microsecond) * 1000;
        return SUCCESS;
    });
}
