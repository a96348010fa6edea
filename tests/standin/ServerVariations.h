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
    // How real servers' answers vary, over 1000 sessions (ten fetches);
    // over 30000, hundreds of fetch answers start with a bit vector.
    {"bit vectors", "bitVectors=1;sessions=30000", "sessions", "ok 30000", "ok 30000", "logoff"},
    {"bit vectors in row headers", "bitVectors=header;sessions=30000", "sessions", "ok 30000", "ok 30000", "logoff"},
    {"long values in chunks", "longValues=chunked;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    // python 1.2.1 fails at logon (an unknown message type) with an SDU
    // below about 2520 bytes, the npm client reads on; at 2530 both do.
    {"SDU 2048, long values in chunks", "sdu=2048;longValues=chunked;sessions=1000", "sessions", "ok 1000", "DPY-5000",
     "disconnect"},
    {"SDU 2560", "sdu=2560;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    {"piggybacks before the end", "piggybacks=cache,pid,trace,sync,extsync;sessions=1000", "sessions", "ok 1000",
     "ok 1000", "logoff"},
    // The public readers disagree on an LTXID: the npm client (and ours)
    // reads its size, then its bytes after their length; python 1.2.1 the
    // size, then the bytes without their length.
    {"LTXID piggyback", "piggybacks=ltxid", "sessions", "ok 20", "DPY-5000", "disconnect"},
    {"status messages", "status=1;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    // python 1.2.1 reads the rows, then closes without a logoff.
    {"CONTROL packet between calls", "control=1;sessions=1000", "sessions", "ok 1000", "ok 1000", "control"},
    {"ACCEPT version 315", "acceptVersion=315;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    {"ACCEPT version 318", "acceptVersion=318;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    {"field version 12.1", "fieldVersion=7;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    {"field version 11.2", "fieldVersion=6;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    {"field version 19c", "fieldVersion=13;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    // From 20.1 on the error message carries two more fields: python 1.2.1
    // takes the server's field version but not those fields, and meets them
    // as a message of type 0.
    {"field version 21c", "fieldVersion=16;sessions=1000", "sessions", "ok 1000", "DPY-5000", "disconnect"},
    // 23ai (23.4): the describe's domain, annotation and vector fields, the
    // requests' pipelining token, and at ACCEPT version 319 every answer from
    // the logon on ended by the end-of-request message (the npm client takes
    // the offer; python 1.2.1 knows none of it, announces 21c's field
    // version 16 and fails at logon as under a 21c server).
    {"23ai server", "fieldVersion=24;sessions=1000", "sessions", "ok 1000", "DPY-5000", "disconnect"},
    // Answers over several packets: the npm client reads on to the one whose
    // data flags say the answer ends there.
    {"23ai server, SDU 2048", "fieldVersion=24;sdu=2048;bitVectors=1;sessions=1000", "sessions", "ok 1000", "DPY-5000",
     "disconnect"},
    // The flags word of 318 cannot offer the end-of-request message: the
    // answers end at their error message, with 23ai's fields.
    {"23ai server, ACCEPT version 318", "acceptVersion=318;fieldVersion=24;sessions=1000", "sessions", "ok 1000",
     "DPY-5000", "disconnect"},
    // Both refuse a server below ACCEPT version 315 (12.1) before logon.
    {"11.2 server", "acceptVersion=314;fieldVersion=6;verifier=11g", "sessions", "NJS-138", "DPY-3010", "disconnect"},
    // A server converts text to the client's AL32UTF8 whatever it stores.
    {"WE8MSWIN1252 database", "charset=WE8MSWIN1252;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    {"UTF8 national character set", "ncharset=UTF8;sessions=1000", "sessions", "ok 1000", "ok 1000", "logoff"},
    // The server breaks off a fetch itself; the session then runs another
    // statement.
    {"server break mid-fetch", "serverBreak:v$session=1013@150;sessions=1000", "brokenFetch", "ORA-01013 then 7 rows",
     "ORA-01013 then usable", "server break"},
    // The npm client takes the second reset for a new break: the fetch
    // fails with NJS-103 and the next statement with ORA-01013.
    {"server break, resets repeated", "serverBreak:v$session=1013@150;breakResets=3;sessions=1000", "brokenFetch",
     "ORA-01013", "ORA-01013 then usable", "server break"},
};
