// Marks on the tabs of the views that the last refresh did not fill. After a
// refresh that failed partway, the failing view's tab and the tabs of the
// views still showing an earlier refresh's rows carry a dot, and their
// tooltips give the time of those rows; after a connect that opened the
// session but failed in a view, that view's tab carries the failure's dot. A view's mark goes when it is
// refreshed again, and every mark goes when the session closes. The dots are
// painted over the tab bar, in the tabs' own margins, so that no tab grows
// beside the corner. GUI thread only.
#pragma once

#include "DatabaseMonitor.h"

#include <QTime>
#include <QWidget>
#include <vector>

class QTabWidget;
class TZReadOnlyQuery;

class TabMarks : public QWidget
{
    Q_OBJECT

public:
    enum class Mark { None, Stale, Failed };

    // Paints over the tab bar of `tabs`.
    explicit TabMarks(QTabWidget *tabs);

    // Tab `tab` shows the view of `query`: its changes tell when the view is
    // refreshed (opened) or fails (closed during a refresh). Follow the views
    // in the order they are refreshed.
    void follow(int tab, const TZReadOnlyQuery *query);

    Mark mark(int tab) const;
    static QColor colour(Mark mark);

public slots:
    void showActivity(DatabaseMonitor::Activity activity, bool connected);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct View
    {
        const TZReadOnlyQuery *query = nullptr;
        QTime rowsTime;         // when the rows shown were fetched
        bool changed = false;   // during the round trip that runs
        Mark mark = Mark::None;
    };

    void viewChanged(int tab);
    void endRoundTrip(bool connected);
    void setMark(int tab, Mark mark, const QTime &time);

    QTabWidget *const m_tabs;
    std::vector<View> m_views;
    std::vector<int> m_refreshOrder; // tabs, as follow() was called
    bool m_roundTrip = false;
    bool m_connecting = false;
};
