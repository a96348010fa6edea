// For tests: the protocol stand-in server (torvelan-standin-server) in a child
// process, started with the given faults (standin/thinserver/NetFaults.h) and
// stopped with SIGTERM when the object goes. Link the CMake target
// `thinserver_fixture` and add a dependency on `standin_server`.
// Test thread only.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class ThinServer
{
public:
    explicit ThinServer(const QString &faults = {})
    {
        m_process.setProgram(QStringLiteral(STANDIN_SERVER_PATH));
        m_process.setArguments({QStringLiteral("--faults"), faults, QStringLiteral("--log"), logPath()});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        const QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning && !deadline.hasExpired())
            m_process.waitForReadyRead(int(deadline.remainingTime()));
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("LISTENING "))
            m_port = line.mid(10).toUShort();
    }

    ~ThinServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    ThinServer(const ThinServer &) = delete;
    ThinServer &operator=(const ThinServer &) = delete;

    // 0 when the server did not come up (its faults did not parse, say).
    quint16 port() const { return m_port; }
    QString easyConnect() const { return QStringLiteral("127.0.0.1:%1/TORVELAN").arg(m_port); }

    // The event log so far, one event per line (see standin/thinserver/EventLog.h).
    QStringList events() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    qsizetype count(const QString &event) const { return events().count(event); }

    // Waits until the log holds `event`, or a line that starts with it and a
    // blank ("redirect" for "redirect 41234"). A connection thread may write
    // it after the client has already seen the answer.
    bool waitFor(const QString &event, int ms = 5000) const
    {
        const auto logged = [&] {
            const QStringList lines = events();
            return std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
                return line == event || line.startsWith(event + QLatin1Char(' '));
            });
        };
        return QTest::qWaitFor(logged, ms);
    }

private:
    QString logPath() const { return m_directory.filePath(QStringLiteral("events.log")); }

    QTemporaryDir m_directory;
    QProcess m_process;
    quint16 m_port = 0;
};
