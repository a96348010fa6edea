// The monitor's own controls, in the free corner of the tab bar: the time of
// the last successful refresh and the refresh button (F5) or, while a round
// trip runs, what runs over a busy bar in their place; then the auto-refresh
// interval. The corner keeps one size whatever it shows, so the four designed
// tabs beside it never move. The controls take no keyboard focus, so the
// window's designed tab order is unchanged. GUI thread only.
#pragma once

#include "DatabaseMonitor.h"

#include <QTimer>
#include <QWidget>

class BusyBar;
class IntervalBox;
class QLabel;
class QToolButton;

class LiveControls : public QWidget
{
    Q_OBJECT

public:
    explicit LiveControls(QWidget *parent = nullptr);

    // The auto-refresh interval in seconds; 0 when off.
    int intervalSeconds() const;

public slots:
    void showActivity(DatabaseMonitor::Activity activity, bool connected);
    void showRefreshed();
    // After a failing refresh: the timer stops and the interval reads off.
    void stopAutoRefresh();

signals:
    // The refresh button, or the auto-refresh timer while connected and idle.
    void refreshRequested();

private:
    // The activity and its bar in place of the time and the refresh button.
    void showBusy(bool busy);
    void restartTimer();

    QLabel *m_lastRefresh;
    QToolButton *m_refresh;
    QLabel *m_activity;
    BusyBar *m_busy;
    IntervalBox *m_interval;
    QTimer m_timer;
    bool m_connected = false;
};
