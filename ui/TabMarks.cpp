#include "TabMarks.h"

#include "Texts.h"
#include "TZReadOnlyQuery.h"

#include <QEvent>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <utility>

namespace {

constexpr qreal dotSize = 6;
constexpr qreal dotMargin = 3; // from the tab's right edge

} // namespace

TabMarks::TabMarks(QTabWidget *tabs) : QWidget(tabs->tabBar()), m_tabs(tabs)
{
    setObjectName(QStringLiteral("tabMarks"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tabs->tabBar()->installEventFilter(this);
    // Shown only while some tab is marked: an unmarked bar costs nothing.
    hide();
}

void TabMarks::follow(int tab, const TZReadOnlyQuery *query)
{
    if (m_views.size() <= std::size_t(tab))
        m_views.resize(std::size_t(tab) + 1);
    m_views[std::size_t(tab)].query = query;
    m_refreshOrder.push_back(tab);
    connect(query, &TZReadOnlyQuery::changed, this, [this, tab] { viewChanged(tab); });
}

TabMarks::Mark TabMarks::mark(int tab) const
{
    return std::size_t(tab) < m_views.size() ? m_views[std::size_t(tab)].mark : Mark::None;
}

QColor TabMarks::colour(Mark mark)
{
    switch (mark) {
    case Mark::Failed: return {0xd0, 0x30, 0x2c};
    case Mark::Stale: return {0xe8, 0x9c, 0x1c};
    case Mark::None: break;
    }
    return {};
}

void TabMarks::showActivity(DatabaseMonitor::Activity activity, bool connected)
{
    using Activity = DatabaseMonitor::Activity;
    if (activity == Activity::Connecting || activity == Activity::Refreshing) {
        m_roundTrip = true;
        m_connecting = activity == Activity::Connecting;
        for (View &view : m_views)
            view.changed = false;
    } else if (activity == Activity::Idle) {
        endRoundTrip(connected);
    }
}

// During a round trip a view that opens was refreshed; one that closes failed.
void TabMarks::viewChanged(int tab)
{
    View &view = m_views[std::size_t(tab)];
    const bool open = view.query->isActive();
    if (open)
        view.rowsTime = QTime::currentTime();
    if (!m_roundTrip)
        return;
    view.changed = true;
    setMark(tab, open ? Mark::None : Mark::Failed, QTime::currentTime());
}

// A round trip that changed some views but did not open all of them failed
// partway: the views it did not reach keep rows from before. One that changed
// nothing (cancelled) leaves the marks as they were. A connect starts with
// every view closed, so the failing view closes nothing: one that leaves the
// session open with a view closed failed at the first closed one, and the
// views after it have no rows to be stale.
void TabMarks::endRoundTrip(bool connected)
{
    const bool wasRoundTrip = std::exchange(m_roundTrip, false);
    if (!connected) {
        for (std::size_t tab = 0; tab < m_views.size(); ++tab)
            setMark(int(tab), Mark::None, {});
        return;
    }
    if (!wasRoundTrip)
        return;
    if (m_connecting) {
        const auto failed = std::find_if(m_refreshOrder.begin(), m_refreshOrder.end(), [this](int tab) {
            return !m_views[std::size_t(tab)].query->isActive();
        });
        if (failed != m_refreshOrder.end())
            setMark(*failed, Mark::Failed, QTime::currentTime());
        return;
    }
    const bool anyChanged =
        std::any_of(m_views.begin(), m_views.end(), [](const View &view) { return view.changed; });
    for (std::size_t tab = 0; anyChanged && tab < m_views.size(); ++tab) {
        const View &view = m_views[tab];
        if (!view.changed && view.query->isActive())
            setMark(int(tab), Mark::Stale, view.rowsTime);
    }
}

void TabMarks::setMark(int tab, Mark mark, const QTime &time)
{
    View &view = m_views[std::size_t(tab)];
    view.mark = mark;
    switch (mark) {
    case Mark::None: m_tabs->setTabToolTip(tab, {}); break;
    case Mark::Stale: m_tabs->setTabToolTip(tab, Texts::staleTabTip(Texts::clockTime(time))); break;
    case Mark::Failed: m_tabs->setTabToolTip(tab, Texts::failedTabTip(Texts::clockTime(time))); break;
    }
    const bool anyMarked =
        std::any_of(m_views.begin(), m_views.end(), [](const View &each) { return each.mark != Mark::None; });
    if (anyMarked) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    setVisible(anyMarked);
    update();
}

bool TabMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// A dot in the right margin of each marked tab, beside its caption.
void TabMarks::paintEvent(QPaintEvent *)
{
    const QTabBar *bar = m_tabs->tabBar();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (std::size_t tab = 0; tab < m_views.size(); ++tab) {
        const Mark mark = m_views[tab].mark;
        if (mark == Mark::None)
            continue;
        const QRectF place = bar->tabRect(int(tab));
        const QRectF dot(place.right() - dotMargin - dotSize, place.center().y() - dotSize / 2, dotSize, dotSize);
        painter.setBrush(colour(mark));
        painter.drawEllipse(dot);
    }
}
