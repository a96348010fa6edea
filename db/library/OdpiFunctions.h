// ODPI-C's functions, reached through a table filled when libodpic is loaded
// at the first connect through the client library, so that a start-up that
// never takes this path does not map it. Only this folder calls ODPI-C, and
// only through odpi(); <dpi.h> still gives the types and constants.
// Threads: any; the first call loads the library, others wait for it.
#pragma once

#include <dpi.h>

// One typed pointer for each ODPI-C function the program calls, named as
// ODPI-C names it. All are set once the table is handed out.
struct OdpiFunctions
{
    decltype(&::dpiContext_createWithParams) dpiContext_createWithParams;
    decltype(&::dpiContext_initCommonCreateParams) dpiContext_initCommonCreateParams;
    decltype(&::dpiContext_getError) dpiContext_getError;
    decltype(&::dpiConn_create) dpiConn_create;
    decltype(&::dpiConn_setCallTimeout) dpiConn_setCallTimeout;
    decltype(&::dpiConn_breakExecution) dpiConn_breakExecution;
    decltype(&::dpiConn_prepareStmt) dpiConn_prepareStmt;
    decltype(&::dpiConn_newVar) dpiConn_newVar;
    decltype(&::dpiConn_close) dpiConn_close;
    decltype(&::dpiConn_release) dpiConn_release;
    decltype(&::dpiStmt_setFetchArraySize) dpiStmt_setFetchArraySize;
    decltype(&::dpiStmt_setPrefetchRows) dpiStmt_setPrefetchRows;
    decltype(&::dpiStmt_execute) dpiStmt_execute;
    decltype(&::dpiStmt_getQueryInfo) dpiStmt_getQueryInfo;
    decltype(&::dpiStmt_define) dpiStmt_define;
    decltype(&::dpiStmt_fetchRows) dpiStmt_fetchRows;
    decltype(&::dpiStmt_release) dpiStmt_release;
    decltype(&::dpiVar_release) dpiVar_release;
};

// The table, loading libodpic.so.<major of the ODPI-C the program was built
// with> through the system loader on the first call. Throws Failure naming
// the library and the loader's reason, or every function it lacks; a failed
// load closes the library and leaves nothing behind, so the next connect
// tries again. Once loaded, the library stays for the process's life and a
// call only reads a pointer: it cannot throw where a session already exists.
const OdpiFunctions &odpi();
