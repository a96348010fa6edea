// The "Actividad de sesiones" window: every session of the instance with what
// it runs and waits for, blocking marked in the grid or, with "Solo
// bloqueos", as a tree of chains (blocker above the sessions waiting on it),
// and the statement text of the selected session below, read once the
// selection settles. It reads through the main window's monitor, on its
// open session and worker; F5 there (or here) refreshes both windows. A user
// who may not read the sessions sees one message in its place. Its size and
// splitter are kept in the user's settings. Non-modal; the main window keeps
// one at a time and closes it with the session. Threads: the window's only.
#pragma once

#include "ActivityMonitor.h"
#include "BlockingTreeModel.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class DataGrid;
class DatabaseMonitor;
class QCheckBox;
class QItemSelectionModel;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTreeView;

class ActivityWindow : public QWidget
{
    Q_OBJECT

public:
    // A window of its own over `parent`, which must own `monitor`; create
    // with new: it deletes itself when closed.
    ActivityWindow(DatabaseMonitor &monitor, QWidget *parent);
    ~ActivityWindow() override;

    // How long the selection must stay on one session before its statement is read.
    static constexpr int settleMs = 250;

signals:
    // F5: the main window refreshes its views, and this window with them.
    void refreshRequested();

private:
    void buildLayout();
    void restoreLayout();
    void showSnapshot();
    void showReadability();
    void showPage();
    void fillTree();
    void followGridSelection();
    // The session under the current row of the shown page, to the monitor.
    void selectCurrentSession();

    ActivityMonitor m_activity;
    DataGrid *m_grid;
    BlockingTreeModel m_treeModel;
    QTreeView *m_tree;
    QLabel *m_message;
    QStackedWidget *m_pages;
    QPlainTextEdit *m_sqlText;
    QSplitter *m_splitter;
    QCheckBox *m_hideBackground;
    QCheckBox *m_blockingOnly;
    QTimer m_settle;
    bool m_treeStale = false; // a snapshot came while the tree was not shown
    QPointer<QItemSelectionModel> m_followed;
};
