// Answers every message box as soon as it is up and keeps what the last one
// said, so a handler that opens one returns within the test. With an
// `instead` action, that runs in place of the answer (e.g. closing the window
// under the box).
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

class MessageBoxCatcher : public QObject
{
public:
    explicit MessageBoxCatcher(std::function<void()> instead = {}) : m_instead(std::move(instead))
    {
        connect(&m_poll, &QTimer::timeout, this, &MessageBoxCatcher::answer);
        m_poll.start(10);
    }

    int shown = 0;
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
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
        textFormat = box->textFormat();
        icon = box->icon();
        buttons = box->standardButtons();
        if (m_instead)
            m_instead();
        else
            box->reject();
    }

    std::function<void()> m_instead;
    QTimer m_poll;
};
