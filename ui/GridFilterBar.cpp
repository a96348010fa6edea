#include "GridFilterBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

GridFilterBar::GridFilterBar(QWidget *parent)
    : QWidget(parent), m_text(new QLineEdit(this)), m_count(new QLabel(this))
{
    m_text->setObjectName(QStringLiteral("filterText"));
    m_text->setPlaceholderText(tr("Filter rows"));
    m_count->setObjectName(QStringLiteral("filterCount"));
    // The bar lies over the grid's frame: it must paint its own background.
    setAutoFillBackground(true);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_count);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_text, nullptr, nullptr, Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, &GridFilterBar::clearAndHide);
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
    m_text->clear();
    hide();
    emit dismissed();
}

void GridFilterBar::showRowCount(int shown, int all)
{
    m_count->setText(tr("%1 of %2 rows").arg(shown).arg(all));
}
