// The monitor's own controls, in the free corner of the tab bar: what is
// running (with a busy bar), the refresh button (F5), the auto-refresh
// interval and the time of the last successful refresh. They take no keyboard
// focus, so the window's designed tab order is unchanged.
#pragma once

#include "DatabaseMonitor.h"

#include <QTimer>
#include <QWidget>

class BusyBar;
class QComboBox;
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
    void restartTimer();

    QLabel *m_activity;
    BusyBar *m_busy;
    QToolButton *m_refresh;
    QComboBox *m_interval;
    QLabel *m_lastRefresh;
    QTimer m_timer;
    bool m_connected = false;
};
