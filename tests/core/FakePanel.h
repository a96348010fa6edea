// The connection panel as plain strings, standing in for the window's edit
// boxes and button; counts how often the click reads the texts.
#pragma once

#include "ConnectionToggle.h"

#include <QStringList>

struct FakePanel : ConnectionPanel
{
    QString user = QStringLiteral("system");
    QString password = QStringLiteral("manager");
    QString database = QStringLiteral("TORVELAN");
    QString host = QStringLiteral("localhost");
    QString port = QStringLiteral("1021");
    QString caption = connectCaption;
    QStringList warnings;
    mutable int reads = 0;

    QString userText() const override { return read(user); }
    QString passwordText() const override { return read(password); }
    QString databaseText() const override { return read(database); }
    QString hostText() const override { return read(host); }
    QString portText() const override { return read(port); }
    void setConnectButtonCaption(const QString &text) override { caption = text; }
    void showLogonWarning(const QString &message) override { warnings.append(message); }

private:
    QString read(const QString &text) const
    {
        ++reads;
        return text;
    }
};
