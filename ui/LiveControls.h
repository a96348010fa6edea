// The monitor's own controls, in the free corner of the tab bar: the time of
// the last successful refresh (or the short text of the failure that ended
// an auto-refresh, the whole text in its tooltip) and the refresh button
// (F5) or, while a round trip runs, what runs over a busy bar in their place;
// then the auto-refresh interval, whose timer is the window's AutoRefresh. While a session is open, the tooltips of the time and the refresh
// button name the path it reached the server by (the client library or thin
// mode): the corner has no room for another text. The corner's context menu
// chooses the path of the next connect. The corner keeps one size
// whatever it shows, so the four designed tabs beside it never move. The
// controls take no keyboard focus, so the window's designed tab order is
// unchanged. GUI thread only.
#pragma once

#include "DatabaseMonitor.h"
#include "LogonSettings.h"

#include <QDateTime>
#include <QWidget>

class BusyBar;
class Failure;
class IntervalBox;
class QAction;
class QLabel;
class QMenu;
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
    // After a failing click, F5 or connect: the interval reads off.
    void stopAutoRefresh();
    // A round trip of auto-refresh failed; the next try is at `retry` (null: none).
    void showUnattendedFailure(const Failure &failure, const QDateTime &retry);
    // The path the menu shows as chosen.
    void showChosenPath(ClientPath path);
    // The path of the session being opened, named while it is open.
    void showSessionPath(ClientPath path);

signals:
    // The refresh button.
    void refreshRequested();
    // The interval chosen, in seconds; 0 when off.
    void intervalChanged(int seconds);
    // A path picked in the context menu; it applies from the next connect.
    void clientPathChosen(ClientPath path);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // The activity and its bar in place of the time and the refresh button.
    void showBusy(bool busy);
    // The time's and the refresh button's, with the session's path while one
    // is open or opening.
    void updateTips(bool withPath);

    QLabel *m_lastRefresh;
    QToolButton *m_refresh;
    QLabel *m_activity;
    BusyBar *m_busy;
    IntervalBox *m_interval;
    ClientPath m_sessionPath = ClientPath::Library;
    QMenu *m_pathMenu;
    QAction *m_libraryChoice;
    QAction *m_thinChoice;
};
