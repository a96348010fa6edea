// The npm package oracledb in its pure-JavaScript thin mode against the
// protocol stand-in server. Usage: node npm_thin_client.js <scenario>
// <connect string> [cases.json]. Prints one line: "ok", or what went wrong
// ("NJS-511 ORA-12519", "mismatch ..."); tst_npm_thin_client compares it.
'use strict';

const oracledb = require('oracledb');

// NUMBER as the exact text the server sent, not a float (BINARY_DOUBLE stays
// a number).
oracledb.fetchTypeHandler = (column) =>
    column.dbType === oracledb.DB_TYPE_NUMBER ? {type: oracledb.STRING} : undefined;

const [scenario, connectString, casesPath] = process.argv.slice(2);

function logon(user = 'system', password = 'manager') {
    return oracledb.getConnection({user, password, connectString});
}

// The codes an error carries: the driver's own NJS code, then any ORA codes.
function codesOf(error) {
    const codes = error.message.match(/ORA-\d{5}/g) || [];
    return [error.code && error.code.startsWith('NJS-') ? error.code : null, ...new Set(codes)]
        .filter(Boolean).join(' ');
}

function cellText(value) {
    return value instanceof Date ? value.toISOString() : value;
}

// Every statement of the cases file, compared column by column and cell by cell.
async function contents() {
    const cases = JSON.parse(require('fs').readFileSync(casesPath, 'utf8'));
    const connection = await logon();
    for (const expected of cases) {
        const result = await connection.execute(expected.sql, [], {fetchArraySize: 100});
        const names = result.metaData.map((column) => column.name);
        if (JSON.stringify(names) !== JSON.stringify(expected.columns))
            return `mismatch in the columns of ${expected.name}: ${JSON.stringify(names)}`;
        if (result.rows.length !== expected.rows.length)
            return `mismatch in the row count of ${expected.name}: ${result.rows.length}`;
        for (let row = 0; row < result.rows.length; ++row) {
            const got = result.rows[row].map(cellText);
            if (JSON.stringify(got) !== JSON.stringify(expected.rows[row]))
                return `mismatch in row ${row} of ${expected.name}: ${JSON.stringify(got)}`;
        }
    }
    await connection.close();
    return 'ok';
}

const sessionsByUser = 'select osuser, username, machine, program\r\nfrom v$session\r\norder by osuser\r\n';
const dataFiles = 'Select name Nombre, round (bytes/1024/1024, 2) Tamaño, status Estado\r\nfrom v$datafile\r\norder by 2 DESC\r\n';

const scenarios = {
    contents,

    // Logon, one statement, logoff.
    async logon() {
        const connection = await logon();
        await connection.execute(dataFiles);
        await connection.close();
        return 'ok';
    },

    async wrongPassword() {
        await logon('system', 'not-the-password');
        return 'logged on';
    },

    async expiring() {
        const connection = await logon('expiring', 'expiring');
        const warning = connection.warning ? codesOf(connection.warning) : 'no warning';
        await connection.close();
        return warning;
    },

    async dataFiles() {
        const connection = await logon();
        try {
            await connection.execute(dataFiles);
            return 'ok';
        } finally {
            await connection.close();
        }
    },

    async unknownStatement() {
        const connection = await logon();
        try {
            await connection.execute('select * from no_such_view\r\n');
            return 'ok';
        } finally {
            await connection.close();
        }
    },

    // A break during a slow execute ends it with ORA-01013; the session then
    // runs another statement.
    async breakExecute() {
        const connection = await logon();
        const timer = setTimeout(() => connection.break(), 300);
        let outcome = 'no error';
        try {
            await connection.execute(sessionsByUser);
        } catch (error) {
            outcome = codesOf(error);
        }
        clearTimeout(timer);
        const after = await connection.execute(dataFiles);
        await connection.close();
        return `${outcome} then ${after.rows.length} rows`;
    },

    // All of v$session, with whatever the server does to the fetches.
    async sessions() {
        const connection = await logon();
        try {
            const result = await connection.execute(sessionsByUser, [], {fetchArraySize: 100});
            return `ok ${result.rows.length}`;
        } finally {
            await connection.close();
        }
    },

    // All of v$session, which the server may break off; the session then
    // runs another statement.
    async brokenFetch() {
        const connection = await logon();
        let outcome = 'no error';
        try {
            await connection.execute(sessionsByUser, [], {fetchArraySize: 100});
        } catch (error) {
            outcome = codesOf(error);
        }
        const after = await connection.execute(dataFiles);
        await connection.close();
        return `${outcome} then ${after.rows.length} rows`;
    },

    // A break during a slow fetch ends that fetch with ORA-01013; the
    // session then runs another statement.
    async break() {
        const connection = await logon();
        const result = await connection.execute(sessionsByUser, [], {resultSet: true, fetchArraySize: 100});
        await result.resultSet.getRows(2);
        const timer = setTimeout(() => connection.break(), 300);
        let outcome = 'no error';
        try {
            await result.resultSet.getRows(100);
        } catch (error) {
            outcome = codesOf(error);
        }
        clearTimeout(timer);
        await result.resultSet.close();
        const after = await connection.execute(dataFiles);
        await connection.close();
        return `${outcome} then ${after.rows.length} rows`;
    },
};

(async () => {
    let line;
    try {
        line = await scenarios[scenario]();
    } catch (error) {
        line = codesOf(error) || error.message;
    }
    console.log(line);
})();
