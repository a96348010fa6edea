// The connection panel as plain strings, standing in for the window's edit
// boxes and button; counts how often the click reads the texts and keeps what
// the round trips reported. click() runs one click to its end.
#pragma once

#include "ConnectionToggle.h"
#include "DatabaseMonitor.h"
#include "Failure.h"

#include <QStringList>
#include <QTest>

struct FakePanel : ConnectionPanel
{
    QString user = QStringLiteral("system");
    QString password = QStringLiteral("manager");
    QString database = QStringLiteral("TORVELAN");
    QString host = QStringLiteral("localhost");
    QString port = QStringLiteral("1021");
    QString caption = connectCaption;
    QStringList failures; // "<oracle code>|<message>", one per failure reported
    QStringList warnings;
    QList<PanelTexts> remembered;
    QStringList unattended; // failures of auto-refresh, as failures
    QList<QDateTime> retries;
    mutable int reads = 0;

    QString userText() const override { return read(user); }
    QString passwordText() const override { return read(password); }
    QString databaseText() const override { return read(database); }
    QString hostText() const override { return read(host); }
    QString portText() const override { return read(port); }
    void setConnectButtonCaption(const QString &text) override { caption = text; }
    void reportFailure(const Failure &failure) override { failures.append(describe(failure)); }
    void showLogonWarning(const QString &message) override { warnings.append(message); }
    void rememberPanelTexts(const PanelTexts &texts) override { remembered.append(texts); }
    void showUnattendedFailure(const Failure &failure, const QDateTime &retry) override
    {
        unattended.append(describe(failure));
        retries.append(retry);
    }

    static QString describe(const Failure &failure)
    {
        return QString::number(failure.oracleCode()) + u'|' + QString::fromStdString(failure.message());
    }

private:
    QString read(const QString &text) const
    {
        ++reads;
        return text;
    }
};

// Runs one click to the end of its round trip and returns the failure it
// ended with ("" when none), whether thrown at once or reported later.
inline QString click(DatabaseMonitor &monitor, FakePanel &panel)
{
    const qsizetype reported = panel.failures.size();
    try {
        bConectarClick(monitor, panel);
    } catch (const Failure &failure) {
        return FakePanel::describe(failure);
    }
    if (!QTest::qWaitFor([&] { return !monitor.isBusy(); }, 60000))
        return QStringLiteral("-1|the round trip did not end");
    return panel.failures.size() > reported ? panel.failures.last() : QString();
}
