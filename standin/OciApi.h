// Our own declarations of the part of the Oracle Call Interface that the
// stand-in client library serves: scalar types, handle types, constants and
// the signature of every entry point. The stand-in checks its definitions
// against these signatures; the program's own client layer may read them too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oci {

// Scalar widths are fixed by the client's ABI (LP64 and LLP64 alike).
using sb1 = std::int8_t;
using ub1 = std::uint8_t;
using sb2 = std::int16_t;
using ub2 = std::uint16_t;
using sb4 = std::int32_t;
using ub4 = std::uint32_t;
using sb8 = std::int64_t;
using ub8 = std::uint64_t;
using sword = std::int32_t;
using uword = std::uint32_t;
using OraText = unsigned char;
using Ind = sb2; // null indicator: -1 null, 0 not null

// Handles are opaque to the caller.
struct Env;
struct Error;
struct SvcCtx;
struct Stmt;
struct Server;
struct Session;
struct Define;
struct Param;
struct Snapshot;
struct DateTime;
struct ThreadKey;
struct Number; // OCINumber: a length byte and up to 21 bytes of the server's NUMBER format

// Return codes.
inline constexpr sword SUCCESS = 0;
inline constexpr sword SUCCESS_WITH_INFO = 1;
inline constexpr sword NO_DATA = 100;
inline constexpr sword ERROR = -1;
inline constexpr sword INVALID_HANDLE = -2;
inline constexpr sword NEED_DATA = 99;
inline constexpr sword STILL_EXECUTING = -3123;

inline constexpr ub4 DEFAULT = 0;
inline constexpr ub4 THREADED = 0x1;
inline constexpr ub4 OBJECT = 0x2;

// Handle and descriptor types.
inline constexpr ub4 HTYPE_ENV = 1;
inline constexpr ub4 HTYPE_ERROR = 2;
inline constexpr ub4 HTYPE_SVCCTX = 3;
inline constexpr ub4 HTYPE_STMT = 4;
inline constexpr ub4 HTYPE_DEFINE = 6;
inline constexpr ub4 HTYPE_DESCRIBE = 7; // how ODPI-C names a select-list parameter
inline constexpr ub4 HTYPE_SERVER = 8;
inline constexpr ub4 HTYPE_SESSION = 9;
inline constexpr ub4 DTYPE_PARAM = 53;
inline constexpr ub4 DTYPE_TIMESTAMP = 68;

// Attributes; numbers are per handle type, so some share a value.
inline constexpr ub4 ATTR_DATA_SIZE = 1;       // column param, ub2 bytes
inline constexpr ub4 ATTR_DATA_TYPE = 2;       // column param, ub2 SQLT code
inline constexpr ub4 ATTR_NAME = 4;            // column param, OraText* + ub4 length
inline constexpr ub4 ATTR_PRECISION = 5;       // column param, sb2 (implicit describe)
inline constexpr ub4 ATTR_SCALE = 6;           // column param, sb1
inline constexpr ub4 ATTR_SERVER = 6;          // svcctx, the Server* itself, size 0
inline constexpr ub4 ATTR_IS_NULL = 7;         // column param, ub1
inline constexpr ub4 ATTR_SESSION = 7;         // svcctx, the Session* itself, size 0
inline constexpr ub4 ATTR_PREFETCH_ROWS = 11;  // stmt, ub4
inline constexpr ub4 ATTR_PARAM_COUNT = 18;    // stmt, ub4
inline constexpr ub4 ATTR_USERNAME = 22;       // session, text + byte length
inline constexpr ub4 ATTR_PASSWORD = 23;       // session, text + byte length
inline constexpr ub4 ATTR_STMT_TYPE = 24;      // stmt, ub2
inline constexpr ub4 ATTR_CHARSET_ID = 31;     // env, ub2
inline constexpr ub4 ATTR_CHARSET_FORM = 32;   // column param, ub1
inline constexpr ub4 ATTR_PARSE_ERROR_OFFSET = 129; // stmt, ub2
inline constexpr ub4 ATTR_SERVER_STATUS = 143; // server, ub4: SERVER_NORMAL or SERVER_NOT_CONNECTED
inline constexpr ub4 ATTR_STMTCACHESIZE = 176; // svcctx, ub4
inline constexpr ub4 ATTR_ROWS_FETCHED = 197;  // stmt, ub4
inline constexpr ub4 ATTR_NCHARSET_ID = 262;   // env, ub2
inline constexpr ub4 ATTR_CHAR_SIZE = 286;     // column param, ub2 characters
inline constexpr ub4 ATTR_DRIVER_NAME = 424;   // session, text + byte length
inline constexpr ub4 ATTR_ERROR_IS_RECOVERABLE = 472; // error, boolean (int)
inline constexpr ub4 ATTR_TRANSACTION_IN_PROGRESS = 484; // session, boolean (int)
inline constexpr ub4 ATTR_CALL_TIMEOUT = 531;  // svcctx, ub4 milliseconds

inline constexpr ub4 SERVER_NOT_CONNECTED = 0;
inline constexpr ub4 SERVER_NORMAL = 1;

inline constexpr ub4 CRED_RDBMS = 1;
inline constexpr ub4 STMT_CACHE = 0x40;          // SessionBegin mode
inline constexpr ub4 NTV_SYNTAX = 1;
inline constexpr ub4 STRLS_CACHE_DELETE = 0x10;  // StmtRelease mode
inline constexpr ub4 COMMIT_ON_SUCCESS = 0x20;   // StmtExecute mode
inline constexpr ub2 NLS_CHARSET_MAXBYTESZ = 91; // NlsNumericInfoGet item
inline constexpr uword NUMBER_UNSIGNED = 0;      // NumberToInt flags
inline constexpr uword NUMBER_SIGNED = 2;
inline constexpr ub2 FETCH_NEXT = 0x2;
inline constexpr ub2 STMT_SELECT = 1;

// Character sets: AL32UTF8 for both the database and the national set.
inline constexpr ub2 CHARSET_AL32UTF8 = 873;

// Size of the buffer handed to ErrorGet (the longest message the client writes).
inline constexpr ub4 ERROR_MAXMSG_SIZE = 3072;

// External data type codes (SQLT_*).
inline constexpr ub2 SQLT_CHR = 1;
inline constexpr ub2 SQLT_NUM = 2;
inline constexpr ub2 SQLT_INT = 3;
inline constexpr ub2 SQLT_FLT = 4;
inline constexpr ub2 SQLT_STR = 5;
inline constexpr ub2 SQLT_VNU = 6;
inline constexpr ub2 SQLT_LNG = 8;
inline constexpr ub2 SQLT_VCS = 9;
inline constexpr ub2 SQLT_DAT = 12;
inline constexpr ub2 SQLT_BFLOAT = 21;
inline constexpr ub2 SQLT_BDOUBLE = 22;
inline constexpr ub2 SQLT_BIN = 23;
inline constexpr ub2 SQLT_LBI = 24;
inline constexpr ub2 SQLT_AFC = 96;
inline constexpr ub2 SQLT_AVC = 97;
inline constexpr ub2 SQLT_IBFLOAT = 100;
inline constexpr ub2 SQLT_IBDOUBLE = 101;
inline constexpr ub2 SQLT_RDD = 104;
inline constexpr ub2 SQLT_CLOB = 112;
inline constexpr ub2 SQLT_BLOB = 113;
inline constexpr ub2 SQLT_ODT = 156;
inline constexpr ub2 SQLT_DATE = 184;
inline constexpr ub2 SQLT_TIMESTAMP = 187;
inline constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
inline constexpr ub2 SQLT_INTERVAL_YM = 189;
inline constexpr ub2 SQLT_INTERVAL_DS = 190;
inline constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;

// Bytes of an OCINumber: one length byte and up to 21 bytes of the server's
// NUMBER format.
inline constexpr std::size_t NUMBER_SIZE = 22;

// OCIDate (SQLT_ODT) as the client lays it out.
struct Date {
    sb2 year;
    ub1 month;
    ub1 day;
    ub1 hour;
    ub1 minute;
    ub1 second;
};
static_assert(sizeof(Date) == 8);

// Signatures of the entry points (plain C calling convention).
namespace signature {
using OCIClientVersion = void(sword *major, sword *minor, sword *update, sword *patch, sword *portUpdate);
using OCIThreadProcessInit = void();
// Called with the value when a thread that set one ends.
using ThreadKeyDestructor = void(void *value);
using OCIThreadKeyInit = sword(void *hndl, Error *err, ThreadKey **key, ThreadKeyDestructor *destFn);
using OCIThreadKeyDestroy = sword(void *hndl, Error *err, ThreadKey **key);
using OCIThreadKeyGet = sword(void *hndl, Error *err, ThreadKey *key, void **pValue);
using OCIThreadKeySet = sword(void *hndl, Error *err, ThreadKey *key, void *value);
using OCINlsNumericInfoGet = sword(void *envhp, Error *errhp, sb4 *val, ub2 item);
using OCIEnvNlsCreate = sword(Env **envp, ub4 mode, void *ctxp,
                              void *(*malocfp)(void *ctxp, std::size_t size),
                              void *(*ralocfp)(void *ctxp, void *memptr, std::size_t newsize),
                              void (*mfreefp)(void *ctxp, void *memptr),
                              std::size_t xtramem_sz, void **usrmempp, ub2 charset, ub2 ncharset);
using OCIHandleAlloc = sword(const void *parenth, void **hndlpp, ub4 type, std::size_t xtramem_sz,
                             void **usrmempp);
using OCIHandleFree = sword(void *hndlp, ub4 type);
using OCIDescriptorFree = sword(void *descp, ub4 type);
// `array_size` descriptors allocated together: descpp[0 .. array_size) receive
// their addresses, and the same array is handed back to free them.
using OCIArrayDescriptorAlloc = sword(const void *parenth, void **descpp, ub4 type, ub4 array_size,
                                      std::size_t xtramem_sz, void **usrmempp);
using OCIArrayDescriptorFree = sword(void **descp, ub4 type);
using OCIAttrSet = sword(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,
                         Error *errhp);
using OCIAttrGet = sword(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep,
                         ub4 attrtype, Error *errhp);
using OCIParamGet = sword(const void *hndlp, ub4 htype, Error *errhp, void **parmdpp, ub4 pos);
using OCIErrorGet = sword(void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep, OraText *bufp,
                          ub4 bufsiz, ub4 type);
using OCIServerAttach = sword(Server *srvhp, Error *errhp, const OraText *dblink, sb4 dblink_len,
                              ub4 mode);
using OCIServerDetach = sword(Server *srvhp, Error *errhp, ub4 mode);
using OCIServerRelease2 = sword(void *hndlp, Error *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype, ub4 *version,
                                ub4 mode);
using OCIPing = sword(SvcCtx *svchp, Error *errhp, ub4 mode);
using OCIBreak = sword(void *hndlp, Error *errhp);
using OCIReset = sword(void *hndlp, Error *errhp);
using OCISessionBegin = sword(SvcCtx *svchp, Error *errhp, Session *usrhp, ub4 credt, ub4 mode);
using OCISessionEnd = sword(SvcCtx *svchp, Error *errhp, Session *usrhp, ub4 mode);
using OCITransRollback = sword(SvcCtx *svchp, Error *errhp, ub4 flags);
using OCIStmtPrepare2 = sword(SvcCtx *svchp, Stmt **stmtp, Error *errhp, const OraText *stmt,
                              ub4 stmt_len, const OraText *key, ub4 key_len, ub4 language, ub4 mode);
using OCIStmtRelease = sword(Stmt *stmtp, Error *errhp, const OraText *key, ub4 key_len, ub4 mode);
using OCIStmtExecute = sword(SvcCtx *svchp, Stmt *stmtp, Error *errhp, ub4 iters, ub4 rowoff,
                             const Snapshot *snap_in, Snapshot *snap_out, ub4 mode);
using OCIStmtFetch2 = sword(Stmt *stmtp, Error *errhp, ub4 nrows, ub2 orientation, sb4 fetchOffset,
                            ub4 mode);
// Lengths and return codes are ub2 arrays here (the "2" variant widens them).
using OCIDefineByPos = sword(Stmt *stmtp, Define **defnp, Error *errhp, ub4 position, void *valuep,
                             sb4 value_sz, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode);
using OCIDefineByPos2 = sword(Stmt *stmtp, Define **defnp, Error *errhp, ub4 position, void *valuep,
                              sb8 value_sz, ub2 dty, void *indp, ub4 *rlenp, ub2 *rcodep, ub4 mode);
using OCINumberToInt = sword(Error *err, const Number *number, uword rsl_length, uword rsl_flag, void *rsl);
using OCINumberToReal = sword(Error *err, const Number *number, uword rsl_length, void *rsl);
using OCIDateTimeGetDate = sword(void *hndl, Error *err, const DateTime *datetime, sb2 *yr, ub1 *mnth, ub1 *dy);
using OCIDateTimeGetTime = sword(void *hndl, Error *err, DateTime *datetime, ub1 *hr, ub1 *mm, ub1 *ss,
                                 ub4 *fsec);
} // namespace signature

// Every entry point the stand-in defines. X(name) is expanded once per entry
// point.
#define TORVELAN_OCI_ENTRY_POINTS(X) \
    X(OCIClientVersion)              \
    X(OCIThreadProcessInit)          \
    X(OCIThreadKeyInit)              \
    X(OCIThreadKeyDestroy)           \
    X(OCIThreadKeyGet)               \
    X(OCIThreadKeySet)               \
    X(OCINlsNumericInfoGet)          \
    X(OCIEnvNlsCreate)               \
    X(OCIHandleAlloc)                \
    X(OCIHandleFree)                 \
    X(OCIDescriptorFree)             \
    X(OCIArrayDescriptorAlloc)       \
    X(OCIArrayDescriptorFree)        \
    X(OCIAttrSet)                    \
    X(OCIAttrGet)                    \
    X(OCIParamGet)                   \
    X(OCIErrorGet)                   \
    X(OCIServerAttach)               \
    X(OCIServerDetach)               \
    X(OCIServerRelease2)             \
    X(OCIPing)                       \
    X(OCIBreak)                      \
    X(OCIReset)                      \
    X(OCISessionBegin)               \
    X(OCISessionEnd)                 \
    X(OCITransRollback)              \
    X(OCIStmtPrepare2)               \
    X(OCIStmtRelease)                \
    X(OCIStmtExecute)                \
    X(OCIStmtFetch2)                 \
    X(OCIDefineByPos)                \
    X(OCIDefineByPos2)               \
    X(OCINumberToInt)                \
    X(OCINumberToReal)               \
    X(OCIDateTimeGetDate)            \
    X(OCIDateTimeGetTime)

} // namespace oci
