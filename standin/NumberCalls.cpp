// OCINumber to C numbers, as ODPI-C reads NUMBER columns by their default
// native types (int64 for integers that fit, double otherwise).
#include "Exports.h"

#include "Call.h"
#include "NumberCodec.h"
#include "NumberText.h"
#include "WireError.h"

#include <cstring>
#include <limits>
#include <string>

using namespace oci;
using namespace standin;

namespace {

// The decimal text of an OCINumber; ORA-22060 when it holds no number.
std::string numberOf(const Number *number)
{
    // Turns an OCINumber into decimal text with numberOf and then into a C integer or
    // floating-point value, copied into the caller's buffer inside runCall. Bad arguments raise
    // ORA-1010, bytes that hold no number raise ORA-22060 and an integer that does not fit raises
    // ORA-22053.
    if (!number)
        raise(22060);
    const auto *bytes = reinterpret_cast<const ub1 *>(number);
    // The first byte is the length of the stored bytes after it; 22 or more cannot fit in the 21
    // bytes an OCINumber leaves for them.
    if (bytes[0] >= NUMBER_SIZE)
        raise(22060);
    try {
        return thinwire::decodeNumber(thinwire::ByteView(bytes + 1, bytes[0]));
    } catch (const thinwire::WireError &) {
        raise(22060);
    }
}

} // namespace

sword OCINumberToInt(Error *err, const Number *number, uword rsl_length, uword rsl_flag, void *rsl)
{
    return runCall("OCINumberToInt", nullptr, [&](Call &call) {
        call.note("bytes=" + std::to_string(rsl_length) + " flag=" + std::to_string(rsl_flag));
        call.useErrorHandle(err);
        // Only 4- and 8-byte results and the signed and unsigned flags are served.
        if (!rsl || (rsl_length != 4 && rsl_length != 8) || (rsl_flag != NUMBER_SIGNED && rsl_flag != NUMBER_UNSIGNED))
            raise(1010);
        // The width is passed so the rounding and range check match the buffer: 4 bytes accepts up
        // to 2147483647.
        const std::optional<std::int64_t> value = numberToInteger(numberOf(number), rsl_length);
        if (!value || (rsl_flag == NUMBER_UNSIGNED && *value < 0))
            raise(22053);
        if (rsl_length == 4) {
            const auto narrow = static_cast<std::int32_t>(*value);
            // memcpy writes the result without assuming the caller's buffer is aligned for the
            // integer type.
            std::memcpy(rsl, &narrow, sizeof narrow);
        } else {
            std::memcpy(rsl, &*value, sizeof *value);
        }
        return SUCCESS;
    });
}

sword OCINumberToReal(Error *err, const Number *number, uword rsl_length, void *rsl)
{
    return runCall("OCINumberToReal", nullptr, [&](Call &call) {
        call.note("bytes=" + std::to_string(rsl_length));
        call.useErrorHandle(err);
        if (!rsl || (rsl_length != sizeof(float) && rsl_length != sizeof(double)))
            raise(1010);
        const double value = numberToDouble(numberOf(number));
        if (rsl_length == sizeof(float)) {
            // The float result is the double rounded to the nearest float, so it can lose digits
            // the double kept.
            const auto narrow = static_cast<float>(value);
            std::memcpy(rsl, &narrow, sizeof narrow);
        } else {
            std::memcpy(rsl, &value, sizeof value);
        }
        return SUCCESS;
    });
}
