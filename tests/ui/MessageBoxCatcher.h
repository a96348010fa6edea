// Answers every message box as soon as it is up and keeps what the last one
// said, so a handler that opens one returns within the test.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

class MessageBoxCatcher : public QObject
{
public:
    MessageBoxCatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, &MessageBoxCatcher::answer);
        m_poll.start(10);
    }

    int shown = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++shown;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->reject();
    }

    QTimer m_poll;
};
