// The program's only window: the connection panel, the page control with the
// four grids, and the two handlers. It owns the monitoring core, so closing
// the window (which deletes it) closes the views and has the core's worker end
// the session. The panel's texts but the password come back from the last
// connect that opened a session. Round trips run on the core's worker: while
// one runs the window stays live, the edit boxes are read-only, a click on the
// button cancels a connect or closes the session during a refresh, and Escape
// cancels.
// F5 and the corner's refresh button run the views again; the corner's
// interval runs them on a timer and keeps watching unattended (AutoRefresh). While connected, Ctrl+D or the sessions
// grids' context menu opens the session activity window (one at a time),
// which those refreshes fill too and a disconnect closes. After a refresh
// that failed partway, the tabs of the views it did not fill are marked. The
// corner's menu chooses the path to the server (the client library or thin
// mode), remembered between runs; the command line may choose another for
// one run.
// Ctrl+T or the tablespace grid's context menu opens the Tendencias window
// (one at a time, connected or not) over the history that every successful
// refresh adds to.
#pragma once

#include "AutoRefresh.h"
#include "ConnectionToggle.h"
#include "DatabaseMonitor.h"
#include "LiveControls.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class ActivityWindow;
class QAction;
class TabMarks;

namespace Ui {
class TformMenuPrincipal;
}

class TformMenuPrincipal : public QWidget, private ConnectionPanel
{
    Q_OBJECT

public:
    // Create with new: the window deletes itself when it is closed.
    explicit TformMenuPrincipal(QWidget *parent = nullptr);
    ~TformMenuPrincipal() override;

    // The path of the next connects, from the command line: this run only.
    void useClientPathForThisRun(ClientPath path);

public slots:
    // The connect button's handler; a failure ends here, in the error box.
    void bConectarClick();
    // Makes the Tablespaces tab current.
    void FormShow();
    // Runs the four views again on the open session (F5).
    void refreshViews();
    // The path of the next connects, chosen in the corner's menu: remembered.
    void chooseClientPath(ClientPath path);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString userText() const override;
    QString passwordText() const override;
    QString databaseText() const override;
    QString hostText() const override;
    QString portText() const override;
    void setConnectButtonCaption(const QString &caption) override;
    void reportFailure(const Failure &failure) override;
    void showLogonWarning(const QString &message) override;
    void rememberPanelTexts(const PanelTexts &texts) override;
    void showUnattendedFailure(const Failure &failure, const QDateTime &retry) override;
    void setAutoRefreshInterval(int seconds);

    void showActivity(DatabaseMonitor::Activity activity);
    void addActivityAction();
    void showActivityWindow();
    void addTrendsAction();
    // Checks `tablespaces` in it when any are given.
    void showTrendsWindow(const QStringList &tablespaces);

    void restorePanelTexts();

    std::unique_ptr<Ui::TformMenuPrincipal> ui;
    LiveControls *m_live;
    TabMarks *m_marks;
    QAction *m_openActivity = nullptr;
    QPointer<ActivityWindow> m_activityWindow;
    QPointer<QWidget> m_trendsWindow;
    DatabaseMonitor m_monitor;
    // Goes before the monitor it drives.
    AutoRefresh m_autoRefresh{m_monitor, *this};
};
