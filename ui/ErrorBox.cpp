#include "ErrorBox.h"

#include <QGuiApplication>
#include <QMessageBox>

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showErrorBox(const std::exception &failure, QWidget *parent)
{
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(),
                          errorBoxText(QString::fromUtf8(failure.what())));
}
