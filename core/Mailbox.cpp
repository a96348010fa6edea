// Delivery is queued to the receiver's thread under the same lock close()
// takes, so nothing is queued once the receiver has closed.
#include "Mailbox.h"

#include <QObject>

void Mailbox::deliver(std::function<void()> function)
{
    const std::lock_guard lock(m_mutex);
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, std::move(function), Qt::QueuedConnection);
}

void Mailbox::close()
{
    const std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}
