// For the real-client tests: the stand-in server's variations, one row each,
// with what each real thin client reports (the last line its script prints)
// and what the server must have logged. A client's outcome is null where the
// row does not concern it. Test thread only.
#pragma once

struct ServerVariation {
    const char *name;
    const char *faults;   // standin/thinserver/NetFaults.h
    const char *scenario; // the same names in npm_thin_client.js and python_thin_client.py
    const char *npm;
    const char *python;
    const char *event;    // standin/thinserver/EventLog.h
};

inline constexpr ServerVariation serverVariations[] = {
    {"logon and logoff", "", "logon", "ok", "ok", "logoff"},
    // python-oracledb 1.2.1 sends its offer even after an ACCEPT that says
    // services are off; the npm client does not.
    {"network services offered unasked", "", "logon", nullptr, "ok", "network services"},
    {"network services wanted", "services=wanted", "logon", "ok", "ok", "network services"},
    {"wrong password", "", "wrongPassword", "ORA-01017", "ORA-01017", "logon failed SYSTEM 1017"},
    // python 1.2.1 reads the warning's text without its length byte (1.3.1
    // reads it as the npm client does) and stops at the byte after it.
    {"expiring password", "", "expiring", "ORA-28002", "DPY-5000", "logon EXPIRING"},
    // The 11g verifier here is an 11.2 server's exchange; python's thin mode
    // speaks to servers from 12.1 on only, whose logons always carry this salt.
    {"11g verifier", "verifier=11g", "logon", "ok", "'AUTH_PBKDF2_CSK_SALT'", "disconnect"},
    {"refused", "refuse=12519", "logon", "NJS-511 ORA-12519", "DPY-6000 ORA-12519", "refuse 12519"},
    // python 1.2.1 reads a REDIRECT's data only from the DATA packet after it.
    {"redirected, the address inline", "redirect=1", "logon", "ok", "DPY-4011", "redirect"},
    {"redirected as listeners do", "redirect=overflow", "logon", "ok", "ok", "redirect"},
    {"slow accept", "acceptDelayMs=300", "logon", "ok", "ok", "logoff"},
    {"resend", "resend=1", "logon", "ok", "ok", "resend"},
    {"encryption demanded", "encryption=required", "logon", "NJS-533 ORA-12660", "DPY-6000 ORA-12660",
     "encryption refused"},
    {"unknown statement", "", "unknownStatement", "ORA-00942", "ORA-00942", "logoff"},
    {"failing view", "execute:v$datafile=4030", "dataFiles", "ORA-04030", "ORA-04030", "logoff"},
    {"fetch failing after rows", "fetch:v$session=4030@150;sessions=1000", "sessions", "ORA-04030", "ORA-04030",
     "logoff"},
    {"dropped mid-fetch", "drop:v$session=150;sessions=1000", "sessions", "NJS-500", "DPY-4011", "drop"},
    // A break (the npm client's connection.break(), python's
    // connection.cancel()) 300 ms in; then the session answers again.
    {"break during a slow fetch", "fetchDelayMs:osuser=5000;sessions=1000", "break", "ORA-01013 then 7 rows",
     "ORA-01013 then usable", "break"},
    {"break during a slow execute", "executeDelayMs:osuser=5000", "breakExecute", "ORA-01013 then 7 rows",
     "ORA-01013 then usable", "break"},
};
