#include "LiveControls.h"

#include "BusyBar.h"
#include "RefreshIcon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTime>
#include <QToolButton>

namespace {

constexpr int intervals[] = {0, 5, 15, 30, 60};

QString activityText(DatabaseMonitor::Activity activity)
{
    switch (activity) {
    case DatabaseMonitor::Activity::Connecting: return LiveControls::tr("Connecting…");
    case DatabaseMonitor::Activity::Refreshing: return LiveControls::tr("Refreshing…");
    case DatabaseMonitor::Activity::Disconnecting: return LiveControls::tr("Disconnecting…");
    case DatabaseMonitor::Activity::Idle: break;
    }
    return {};
}

} // namespace

LiveControls::LiveControls(QWidget *parent)
    : QWidget(parent),
      m_activity(new QLabel(this)),
      m_busy(new BusyBar(this)),
      m_refresh(new QToolButton(this)),
      m_interval(new QComboBox(this)),
      m_lastRefresh(new QLabel(this))
{
    m_activity->setObjectName(QStringLiteral("busyIndicator"));
    m_busy->setObjectName(QStringLiteral("busyBar"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_interval->setObjectName(QStringLiteral("refreshInterval"));
    m_lastRefresh->setObjectName(QStringLiteral("lastRefresh"));

    m_busy->setFixedSize(40, 10);
    m_busy->hide();
    // The corner is narrow beside the four designed tabs: an icon, short texts.
    m_refresh->setIcon(refreshIcon());
    m_refresh->setAutoRaise(true);
    m_refresh->setToolTip(tr("Refresh: run the four views again (F5)"));
    m_refresh->setEnabled(false);
    for (int seconds : intervals)
        m_interval->addItem(seconds == 0 ? tr("Off") : tr("%1 s").arg(seconds), seconds);
    m_interval->setToolTip(tr("Auto-refresh: run the views again on their own"));
    m_lastRefresh->setToolTip(tr("Time of the last refresh of all four views"));
    for (QWidget *control : std::initializer_list<QWidget *>{m_refresh, m_interval})
        control->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(4);
    for (QWidget *child : std::initializer_list<QWidget *>{m_activity, m_busy, m_lastRefresh, m_refresh, m_interval})
        layout->addWidget(child);

    connect(m_refresh, &QToolButton::clicked, this, &LiveControls::refreshRequested);
    connect(&m_timer, &QTimer::timeout, this, &LiveControls::refreshRequested);
    connect(m_interval, &QComboBox::currentIndexChanged, this, &LiveControls::restartTimer);
}

int LiveControls::intervalSeconds() const
{
    return m_interval->currentData().toInt();
}

void LiveControls::showActivity(DatabaseMonitor::Activity activity, bool connected)
{
    const bool busy = activity != DatabaseMonitor::Activity::Idle;
    m_activity->setText(activityText(activity));
    m_busy->setVisible(busy);
    m_connected = connected;
    m_refresh->setEnabled(connected && !busy);
    if (!connected)
        m_lastRefresh->clear();
    // Refreshes never overlap: the timer waits while anything runs.
    if (busy || !connected)
        m_timer.stop();
    else
        restartTimer();
}

void LiveControls::showRefreshed()
{
    m_lastRefresh->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
}

void LiveControls::stopAutoRefresh()
{
    m_interval->setCurrentIndex(0);
    m_timer.stop();
}

void LiveControls::restartTimer()
{
    const int seconds = intervalSeconds();
    if (seconds == 0 || !m_connected) {
        m_timer.stop();
        return;
    }
    m_timer.start(seconds * 1000);
}
