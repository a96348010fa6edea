#include "LiveControls.h"

#include "BusyBar.h"
#include "IntervalBox.h"
#include "RefreshIcon.h"
#include "Texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int intervals[] = {0, 5, 15, 30, 60};
const QString timeFormat = QStringLiteral("HH:mm:ss");
constexpr int busyBarHeight = 5;

QString activityText(DatabaseMonitor::Activity activity)
{
    switch (activity) {
    case DatabaseMonitor::Activity::Connecting: return Texts::connecting();
    case DatabaseMonitor::Activity::Refreshing: return Texts::refreshing();
    case DatabaseMonitor::Activity::Disconnecting: return Texts::disconnecting();
    case DatabaseMonitor::Activity::Idle: break;
    }
    return {};
}

// As wide as the widest of `texts`, so that changing between them moves nothing.
void reserveWidth(QLabel *label, std::initializer_list<QString> texts)
{
    int widest = 0;
    for (const QString &text : texts)
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(text));
    label->setMinimumWidth(widest);
}

} // namespace

LiveControls::LiveControls(QWidget *parent)
    : QWidget(parent),
      m_lastRefresh(new QLabel),
      m_refresh(new QToolButton),
      m_activity(new QLabel),
      m_busy(new BusyBar),
      m_status(new QStackedLayout),
      m_interval(new IntervalBox(this))
{
    m_lastRefresh->setObjectName(QStringLiteral("lastRefresh"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_activity->setObjectName(QStringLiteral("busyIndicator"));
    m_busy->setObjectName(QStringLiteral("busyBar"));
    m_interval->setObjectName(QStringLiteral("refreshInterval"));

    m_lastRefresh->setToolTip(Texts::lastRefreshTip());
    m_lastRefresh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reserveWidth(m_lastRefresh, {QTime(0, 0).toString(timeFormat)});
    // The corner is narrow beside the four designed tabs: an icon, short texts.
    m_refresh->setIcon(refreshIcon());
    m_refresh->setAutoRaise(true);
    m_refresh->setToolTip(Texts::refreshTip());
    m_refresh->setEnabled(false);
    m_activity->setAlignment(Qt::AlignCenter);
    reserveWidth(m_activity, {Texts::connecting(), Texts::refreshing(), Texts::disconnecting()});
    m_busy->setFixedHeight(busyBarHeight);
    for (int seconds : intervals)
        m_interval->addItem(seconds == 0 ? Texts::intervalOff() : Texts::intervalSeconds(seconds), seconds);
    m_interval->setToolTip(Texts::intervalTip());
    for (QWidget *control : std::initializer_list<QWidget *>{m_refresh, m_interval})
        control->setFocusPolicy(Qt::NoFocus);

    m_status->addWidget(idlePage());
    m_status->addWidget(busyPage());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(4);
    layout->addLayout(m_status);
    layout->addWidget(m_interval);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_refresh, &QToolButton::clicked, this, &LiveControls::refreshRequested);
    connect(&m_timer, &QTimer::timeout, this, &LiveControls::refreshRequested);
    connect(m_interval, &QComboBox::currentIndexChanged, this, &LiveControls::restartTimer);
}

QWidget *LiveControls::idlePage()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addStretch();
    layout->addWidget(m_lastRefresh);
    layout->addWidget(m_refresh);
    return page;
}

// The activity over the bar, in the room of the idle page.
QWidget *LiveControls::busyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addStretch();
    layout->addWidget(m_activity);
    layout->addWidget(m_busy);
    layout->addStretch();
    return page;
}

int LiveControls::intervalSeconds() const
{
    return m_interval->currentData().toInt();
}

void LiveControls::showActivity(DatabaseMonitor::Activity activity, bool connected)
{
    const bool busy = activity != DatabaseMonitor::Activity::Idle;
    m_activity->setText(activityText(activity));
    m_status->setCurrentIndex(busy ? 1 : 0);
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
    m_lastRefresh->setText(QTime::currentTime().toString(timeFormat));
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
