"""Debian's python3-oracledb in its thin mode (its default) against the
protocol stand-in server. Usage: python3 python_thin_client.py <scenario>
<connect string> [cases.json]. Prints one line: "ok", or what went wrong
("DPY-6000 ORA-12519", "mismatch ..."); tst_python_thin_client compares it.
The cases file and the verdicts are those of npm_thin_client.js."""

import datetime
import json
import re
import sys
import threading

import oracledb

scenario, connect_string = sys.argv[1], sys.argv[2]
cases_path = sys.argv[3] if len(sys.argv) > 3 else None

SESSIONS_BY_USER = "select osuser, username, machine, program\r\nfrom v$session\r\norder by osuser\r\n"
DATA_FILES = ("Select name Nombre, round (bytes/1024/1024, 2) Tamaño, status Estado\r\n"
              "from v$datafile\r\norder by 2 DESC\r\n")


def logon(user="system", password="manager"):
    return oracledb.connect(user=user, password=password, dsn=connect_string)


def numbers_as_text(cursor, name, default_type, size, precision, scale):
    """NUMBER as the exact text the server sent, not a float."""
    if default_type == oracledb.DB_TYPE_NUMBER:
        return cursor.var(str, arraysize=cursor.arraysize)
    return None


def codes_of(error):
    """The driver's own DPY code, then any ORA codes, in order, once each."""
    text = str(error)
    codes = []
    for code in re.findall(r"(?:DPY|ORA)-\d{4,5}", text):
        if code not in codes:
            codes.append(code)
    return " ".join(codes) or text


def cell_text(value):
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (value.microsecond // 1000)
    return value


def contents():
    """Every statement of the cases file, compared column by column and cell by cell."""
    with open(cases_path, encoding="utf-8") as cases_file:
        cases = json.load(cases_file)
    connection = logon()
    connection.outputtypehandler = numbers_as_text
    for expected in cases:
        cursor = connection.cursor()
        cursor.arraysize = 100
        cursor.execute(expected["sql"])
        names = [column[0] for column in cursor.description]
        if names != expected["columns"]:
            return "mismatch in the columns of %s: %s" % (expected["name"], json.dumps(names))
        rows = cursor.fetchall()
        if len(rows) != len(expected["rows"]):
            return "mismatch in the row count of %s: %d" % (expected["name"], len(rows))
        for number, row in enumerate(rows):
            got = [cell_text(value) for value in row]
            if got != expected["rows"][number]:
                return "mismatch in row %d of %s: %s" % (number, expected["name"], json.dumps(got))
        cursor.close()
    connection.close()
    return "ok"


def run_logon():
    """Logon, a round trip, logoff."""
    connection = logon()
    connection.ping()
    connection.close()
    return "ok"


def wrong_password():
    logon("system", "not-the-password")
    return "logged on"


def expiring():
    """This version keeps no warning; it must log on all the same."""
    connection = logon("expiring", "expiring")
    connection.close()
    return "ok"


def run_statement(sql):
    connection = logon()
    try:
        connection.cursor().execute(sql).fetchall()
        return "ok"
    finally:
        connection.close()


def sessions():
    """All of v$session, with whatever the server does to the fetches."""
    connection = logon()
    try:
        cursor = connection.cursor()
        cursor.arraysize = 100
        return "ok %d" % len(cursor.execute(SESSIONS_BY_USER).fetchall())
    finally:
        connection.close()


def broken_fetch():
    """All of v$session, which the server may break off; then the session
    still answers."""
    connection = logon()
    cursor = connection.cursor()
    cursor.arraysize = 100
    outcome = "no error"
    try:
        cursor.execute(SESSIONS_BY_USER).fetchall()
    except oracledb.Error as error:
        outcome = codes_of(error)
    connection.ping()
    connection.close()
    return "%s then usable" % outcome


def cancelled(connection, call):
    """`call` with connection.cancel() from another thread 300 ms into it;
    then the session still answers."""
    timer = threading.Timer(0.3, connection.cancel)
    timer.start()
    outcome = "no error"
    try:
        call()
    except oracledb.Error as error:
        outcome = codes_of(error)
    timer.join()
    connection.ping()
    connection.close()
    return "%s then usable" % outcome


def break_fetch():
    """A break during a slow fetch ends that fetch with ORA-01013."""
    connection = logon()
    cursor = connection.cursor()
    cursor.arraysize = 100
    cursor.prefetchrows = 2
    cursor.execute(SESSIONS_BY_USER)
    cursor.fetchmany(2)
    return cancelled(connection, lambda: cursor.fetchmany(100))


def break_execute():
    """A break during a slow execute ends it with ORA-01013."""
    connection = logon()
    return cancelled(connection, lambda: connection.cursor().execute(SESSIONS_BY_USER))


SCENARIOS = {
    "contents": contents,
    "logon": run_logon,
    "wrongPassword": wrong_password,
    "expiring": expiring,
    "dataFiles": lambda: run_statement(DATA_FILES),
    "unknownStatement": lambda: run_statement("select * from no_such_view\r\n"),
    "sessions": sessions,
    "break": break_fetch,
    "brokenFetch": broken_fetch,
    "breakExecute": break_execute,
}

try:
    line = SCENARIOS[scenario]()
except Exception as error:  # the verdict is the error's codes, whatever raised it
    line = codes_of(error)
print(line, flush=True)
