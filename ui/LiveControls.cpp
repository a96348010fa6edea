/*
 * Builds the tab bar's corner: a grid whose first two columns hold the last-refresh time and the
 * refresh button, or in the same cells the activity text over a busy bar, with the interval box in
 * the third. showActivity chooses which pair is visible and whether the button is enabled, then
 * rebuilds the tooltips, which depend on the path stored by showSessionPath and on each control's
 * enabled state. The context menu's two exclusive actions emit clientPathChosen when picked. A
 * change of interval emits intervalChanged with the chosen item's seconds.
 */
#include "LiveControls.h"

#include "BusyBar.h"
#include "Failure.h"
#include "IntervalBox.h"
#include "RefreshIcon.h"
#include "Texts.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QTime>
#include <QToolButton>

namespace {

// Each is stored as its item's data, so intervalSeconds reads the seconds back; 0 comes first,
// making index 0 the off item that stopAutoRefresh selects.
constexpr int intervals[] = {0, 5, 15, 30, 60};
constexpr int busyBarHeight = 5;

QString activityText(DatabaseMonitor::Activity activity)
{
    switch (activity) {
    case DatabaseMonitor::Activity::Connecting: return Texts::connecting();
    case DatabaseMonitor::Activity::Refreshing: return Texts::refreshing();
    case DatabaseMonitor::Activity::Disconnecting: return Texts::disconnecting();
    // Idle has no text; showActivity hides the label then anyway.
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
      m_interval(new IntervalBox),
      m_pathMenu(new QMenu(this))
{
    m_lastRefresh->setObjectName(QStringLiteral("lastRefresh"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_activity->setObjectName(QStringLiteral("busyIndicator"));
    m_busy->setObjectName(QStringLiteral("busyBar"));
    m_interval->setObjectName(QStringLiteral("refreshInterval"));
    m_pathMenu->setObjectName(QStringLiteral("clientPathMenu"));

    m_lastRefresh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized for a clock time and for a failure text with a five-digit code.
    reserveWidth(m_lastRefresh, {Texts::clockTime(QTime(0, 0)), Texts::failureShortText(99999)});
    // The corner is narrow beside the four designed tabs: an icon, short texts.
    m_refresh->setIcon(refreshIcon());
    m_refresh->setAutoRaise(true);
    // Stays disabled until showActivity reports a connected, idle session.
    m_refresh->setEnabled(false);
    m_activity->setAlignment(Qt::AlignCenter);
    reserveWidth(m_activity, {Texts::connecting(), Texts::refreshing(), Texts::disconnecting()});
    m_busy->setFixedHeight(busyBarHeight);
    for (int seconds : intervals)
        m_interval->addItem(seconds == 0 ? Texts::intervalOff() : Texts::intervalSeconds(seconds), seconds);
    // A right click on the interval opens no menu: its tip does not offer one.
    m_interval->setToolTip(Texts::intervalTip());
    // No session yet, so the tips name no path.
    updateTips(false);
    for (QWidget *control : std::initializer_list<QWidget *>{m_refresh, m_interval})
        control->setFocusPolicy(Qt::NoFocus);

    m_pathMenu->addSection(Texts::clientPathMenuTitle());
    m_libraryChoice = m_pathMenu->addAction(Texts::libraryPathChoice());
    m_thinChoice = m_pathMenu->addAction(Texts::thinPathChoice());
    m_libraryChoice->setObjectName(QStringLiteral("libraryPathChoice"));
    m_thinChoice->setObjectName(QStringLiteral("thinPathChoice"));
    // The group makes the two choices exclusive; triggered fires on a user's pick but not on
    // setChecked, so showChosenPath emits nothing back.
    auto *choices = new QActionGroup(this);
    for (QAction *choice : {m_libraryChoice, m_thinChoice}) {
        choice->setCheckable(true);
        choices->addAction(choice);
    }
    // Matches the default of loadClientPath until showChosenPath says otherwise.
    m_libraryChoice->setChecked(true);
    connect(m_libraryChoice, &QAction::triggered, this, [this] { emit clientPathChosen(ClientPath::Library); });
    connect(m_thinChoice, &QAction::triggered, this, [this] { emit clientPathChosen(ClientPath::Thin); });

    // The activity over its bar shares the room of the time and the refresh
    // button; hidden ones keep their room, so the corner's size never changes.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setHorizontalSpacing(4);
    layout->setVerticalSpacing(1);
    // The time and the button each span both rows; the activity and its bar span both of their
    // columns, one row each, over the same cells.
    layout->addWidget(m_lastRefresh, 0, 0, 2, 1);
    layout->addWidget(m_refresh, 0, 1, 2, 1);
    layout->addWidget(m_activity, 0, 0, 1, 2, Qt::AlignBottom);
    layout->addWidget(m_busy, 1, 0, 1, 2, Qt::AlignTop);
    layout->addWidget(m_interval, 0, 2, 2, 1);
    layout->setColumnStretch(0, 1);
    // Only these four are shown and hidden by showBusy; the interval is not hidden here.
    for (QWidget *status : std::initializer_list<QWidget *>{m_lastRefresh, m_refresh, m_activity, m_busy}) {
        QSizePolicy policy = status->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        status->setSizePolicy(policy);
    }
    // Starts idle: the time and the button shown, the activity and its bar hidden.
    showBusy(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_refresh, &QToolButton::clicked, this, &LiveControls::refreshRequested);
    connect(m_interval, &QComboBox::currentIndexChanged, this, [this] { emit intervalChanged(intervalSeconds()); });
}

void LiveControls::showBusy(bool busy)
{
    m_lastRefresh->setVisible(!busy);
    m_refresh->setVisible(!busy);
    m_activity->setVisible(busy);
    m_busy->setVisible(busy);
}

int LiveControls::intervalSeconds() const
{
    return m_interval->currentData().toInt();
}

void LiveControls::showActivity(DatabaseMonitor::Activity activity, bool connected)
{
    const bool busy = activity != DatabaseMonitor::Activity::Idle;
    m_activity->setText(activityText(activity));
    showBusy(busy);
    m_refresh->setEnabled(connected && !busy);
    // The path is named while connecting too, because showSessionPath is given the session being
    // opened; this runs after setEnabled since updateTips reads each control's enabled state.
    updateTips(connected || activity == DatabaseMonitor::Activity::Connecting);
    // A time or failure text from the last session would be stale once none is open.
    if (!connected)
        m_lastRefresh->clear();
}

void LiveControls::showRefreshed()
{
    m_lastRefresh->setText(Texts::clockTime(QTime::currentTime()));
}

void LiveControls::stopAutoRefresh()
{
    m_interval->setCurrentIndex(0);
}

// Shown once the round trip has ended, so the activity's own update of the
// corner came first.
void LiveControls::showUnattendedFailure(const Failure &failure, const QDateTime &retry)
{
    const QString message = QString::fromStdString(failure.message());
    m_lastRefresh->setText(Texts::failureShortText(failure.oracleCode()));
    // The next showActivity rebuilds this tooltip through updateTips, so the failure's text stays
    // in it only until then.
    m_lastRefresh->setToolTip(retry.isValid() ? Texts::unattendedFailureTip(message, Texts::clockTime(retry.time()))
                                              : Texts::unattendedFailureTip(message, {}));
}

void LiveControls::showChosenPath(ClientPath path)
{
    (path == ClientPath::Thin ? m_thinChoice : m_libraryChoice)->setChecked(true);
}

void LiveControls::showSessionPath(ClientPath path)
{
    // Only stored; the tips show it from the next showActivity.
    m_sessionPath = path;
}

void LiveControls::updateTips(bool withPath)
{
    const QString path = m_sessionPath == ClientPath::Thin ? Texts::thinPathTip() : Texts::libraryPathTip();
    for (auto [control, tip] : {std::pair<QWidget *, QString>{m_lastRefresh, Texts::lastRefreshTip()},
                                std::pair<QWidget *, QString>{m_refresh, Texts::refreshTip()}}) {
        // Connected, button enabled, thin session: the refresh tip, the thin path tip and the menu
        // tip on three lines.
        QStringList lines{tip};
        if (withPath)
            lines.append(path);
        // A disabled button takes no click, the right one neither.
        if (control->isEnabled())
            lines.append(Texts::clientPathMenuTip());
        control->setToolTip(lines.join(u'\n'));
    }
}

// popup(), not exec(): the window's event loop goes on while the menu is open.
void LiveControls::contextMenuEvent(QContextMenuEvent *event)
{
    m_pathMenu->popup(event->globalPos());
}
