/*
 * A line edit, a count label and a close button in one row, hidden until showWithFocus. The edit's
 * text is forwarded as textChanged, and both the button and Escape go through clearAndHide, which
 * reports through dismissed whether the edit held the focus. The bar filters the edit's own events
 * to catch Escape.
 */
#include "GridFilterBar.h"

#include "Texts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

GridFilterBar::GridFilterBar(QWidget *parent)
    : QWidget(parent), m_text(new QLineEdit(this)), m_count(new QLabel(this))
{
    m_text->setObjectName(QStringLiteral("filterText"));
    m_text->setPlaceholderText(Texts::filterPlaceholder());
    m_text->installEventFilter(this);
    m_count->setObjectName(QStringLiteral("filterCount"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("filterClose"));
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    close->setToolTip(Texts::closeFilterTip());
    // Clicking the button leaves the focus where it was, so clearAndHide still sees the line's
    // focus.
    close->setFocusPolicy(Qt::NoFocus);
    // The bar lies over the grid's frame: it must paint its own background.
    setAutoFillBackground(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_count);
    layout->addWidget(close);

    connect(close, &QToolButton::clicked, this, &GridFilterBar::clearAndHide);
    // Signal to signal: the clear() in clearAndHide also emits textChanged with empty text.
    connect(m_text, &QLineEdit::textChanged, this, &GridFilterBar::textChanged);
    hide();
}

void GridFilterBar::showWithFocus()
{
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void GridFilterBar::clearAndHide()
{
    // Read before hiding: hiding the bar moves the focus out of the line, so afterwards it would
    // never report it.
    const bool hadFocus = m_text->hasFocus();
    m_text->clear();
    hide();
    emit dismissed(hadFocus);
}

void GridFilterBar::showRowCount(int shown, int all, const QString &busy)
{
    m_count->setText(busy.isEmpty() ? Texts::filterCount(shown, all) : busy);
}

// Accepting the override tells Qt the line takes the key itself, so the
// window's Escape (cancel a round trip) stays quiet while the line has the focus.
bool GridFilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel)) {
        event->accept();
        // The ShortcutOverride is only accepted to claim the key; the bar is cleared on the
        // KeyPress that follows, so it happens once.
        if (event->type() == QEvent::KeyPress)
            clearAndHide();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
