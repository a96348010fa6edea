/*
 * Builds the session-activity window and keeps it in step with its ActivityMonitor. Each snapshot
 * goes to showSnapshot, and showPage chooses among the message, the blocking tree and the grid.
 * Any change of current row in the grid or the tree, or a switch of page, restarts the single-shot
 * m_settle timer. When it fires, selectCurrentSession hands the session key and SQL id to the
 * monitor, whose sqlTextChanged fills the statement pane. The destructor writes back the geometry
 * and splitter state that restoreLayout read.
 */
#include "ActivityWindow.h"

#include "BlockingRowDelegate.h"
#include "DataGrid.h"
#include "DatabaseMonitor.h"
#include "ErrorBox.h"
#include "Texts.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Read in restoreLayout and written in the destructor; renaming either key loses every user's
// saved layout.
const QString geometryKey = QStringLiteral("actividad/geometria");
const QString splitterKey = QStringLiteral("actividad/divisor");
// How many of the tree's rows its column fitting reads.
constexpr int fittedRows = 100;

} // namespace

// buildLayout must run before restoreLayout and before the connections, since both use m_splitter,
// m_tree and the checkboxes it creates.
ActivityWindow::ActivityWindow(DatabaseMonitor &monitor, QWidget *parent)
    : QWidget(parent, Qt::Window), m_activity(monitor)
{
    setObjectName(QStringLiteral("ventanaActividad"));
    // Closing deletes the window, so the destructor that saves the layout runs on every close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Texts::activityTitle());
    buildLayout();
    restoreLayout();

    // Each restart pushes the timeout back settleMs. For example, moving through five rows 100 ms
    // apart reads one statement, 250 ms after the last move.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ActivityWindow::selectCurrentSession);
    connect(&m_activity, &ActivityMonitor::snapshotChanged, this, &ActivityWindow::showSnapshot);
    connect(&m_activity, &ActivityMonitor::readabilityChanged, this, &ActivityWindow::showReadability);
    connect(&m_activity, &ActivityMonitor::sqlTextChanged, m_sqlText, &QPlainTextEdit::setPlainText);
    connect(&m_activity, &ActivityMonitor::failed, this, [this](const Failure &failure) { showErrorBox(failure, this); });
    // The box says hide, so its checked state is passed inverted.
    connect(m_hideBackground, &QCheckBox::toggled, this, [this](bool hide) { m_activity.setBackgroundShown(!hide); });
    // The other page has its own current row, so the selected session must be read again.
    connect(m_blockingOnly, &QCheckBox::toggled, this, [this] {
        showPage();
        m_settle.start();
    });
    // The tree's selection model exists from setModel in buildLayout. The grid's is followed
    // separately by followGridSelection.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentRowChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &ActivityWindow::refreshRequested);

    // Shows the text the monitor already holds at once. The refresh's results arrive later through
    // snapshotChanged.
    m_sqlText->setPlainText(m_activity.sqlText());
    m_activity.refresh();
}

// Kept on every way out: a close, or the main window going with the session.
ActivityWindow::~ActivityWindow()
{
    QSettings settings;
    settings.setValue(geometryKey, saveGeometry());
    settings.setValue(splitterKey, m_splitter->saveState());
}

void ActivityWindow::buildLayout()
{
    auto *refresh = new QPushButton(Texts::refreshActivity(), this);
    refresh->setObjectName(QStringLiteral("actualizarActividad"));
    refresh->setToolTip(Texts::refreshActivityTip());
    connect(refresh, &QPushButton::clicked, &m_activity, &ActivityMonitor::refresh);
    m_hideBackground = new QCheckBox(Texts::hideBackground(), this);
    m_hideBackground->setObjectName(QStringLiteral("ocultarFondo"));
    m_hideBackground->setChecked(true);
    m_blockingOnly = new QCheckBox(Texts::blockingOnly(), this);
    m_blockingOnly->setObjectName(QStringLiteral("soloBloqueos"));
    auto *bar = new QHBoxLayout;
    bar->addWidget(refresh);
    bar->addWidget(m_hideBackground);
    bar->addWidget(m_blockingOnly);
    bar->addStretch();

    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("tablaActividadSesiones"));
    m_grid->setItemDelegate(new BlockingRowDelegate(m_grid));
    m_grid->setModel(&m_activity.dataSource());
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("arbolBloqueos"));
    m_tree->setUniformRowHeights(true);
    // resizeColumnToContents in fillTree then measures at most fittedRows rows.
    m_tree->header()->setResizeContentsPrecision(fittedRows);
    m_tree->setModel(&m_treeModel);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("mensajeActividad"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_grid);
    m_pages->addWidget(m_tree);
    m_pages->addWidget(m_message);

    m_sqlText = new QPlainTextEdit(this);
    m_sqlText->setObjectName(QStringLiteral("sentenciaSesion"));
    m_sqlText->setReadOnly(true);
    m_sqlText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_sqlText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("divisorActividad"));
    m_splitter->addWidget(m_pages);
    m_splitter->addWidget(m_sqlText);
    // Extra height is split three parts to the pages for each part to the statement pane.
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_splitter);
}

void ActivityWindow::restoreLayout()
{
    const QSettings settings;
    // restoreGeometry fails on empty or invalid bytes, as on a first run, which leaves the 980×600
    // default.
    if (!restoreGeometry(settings.value(geometryKey).toByteArray()))
        resize(980, 600);
    m_splitter->restoreState(settings.value(splitterKey).toByteArray());
}

// The tree is filled when it is shown: a refresh of the grid does not pay for it.
void ActivityWindow::showSnapshot()
{
    // Called on each snapshot because the grid's selection model may only appear, or change, once
    // the model has rows.
    followGridSelection();
    m_treeStale = true;
    // When the tree is hidden, the stale flag defers the refill to showPage.
    if (m_pages->currentWidget() == m_tree)
        fillTree();
    // The row under the cursor may hold another session now.
    m_settle.start();
}

void ActivityWindow::showReadability()
{
    m_message->setText(m_activity.unreadableMessage());
    showPage();
}

void ActivityWindow::showPage()
{
    // An unreadable message wins over both views, whatever "Solo bloqueos" says.
    if (!m_activity.unreadableMessage().isEmpty())
        m_pages->setCurrentWidget(m_message);
    else
        m_pages->setCurrentWidget(m_blockingOnly->isChecked() ? static_cast<QWidget *>(m_tree) : m_grid);
    if (m_pages->currentWidget() == m_tree && m_treeStale)
        fillTree();
}

// Qt's view makes its selection model with its first rows.
void ActivityWindow::followGridSelection()
{
    // m_followed is a QPointer, so a deleted model reads as null and the next non-null model is
    // connected.
    if (m_grid->selectionModel() == m_followed)
        return;
    m_followed = m_grid->selectionModel();
    if (m_followed)
        connect(m_followed, &QItemSelectionModel::currentRowChanged, &m_settle, qOverload<>(&QTimer::start));
}

// The session that was current stays current. The columns are fitted to
// the first chains shown, from a sample of rows as the grids are; after
// that they keep the widths the user gave them.
void ActivityWindow::fillTree()
{
    // The key is taken before setSnapshot, because row numbers refer to the old snapshot.
    const std::optional<int> currentRow = m_treeModel.sessionRow(m_tree->currentIndex());
    const std::optional<SessionKey> current =
        currentRow ? std::optional(m_treeModel.keyAt(*currentRow)) : std::nullopt;
    // Computed from the old contents. Columns are fitted only when the tree was empty or showed no
    // chain, so later fills keep the user's widths.
    const bool chainsShown = m_treeModel.rowCount() > 0 && !m_treeModel.showsNoChain();
    m_treeStale = false;
    m_treeModel.setSnapshot(m_activity.snapshot());
    // With no chain to show, the single row spans every column.
    m_tree->setFirstColumnSpanned(0, QModelIndex(), m_treeModel.showsNoChain());
    m_tree->expandAll();
    if (!chainsShown) {
        for (int column = 0; column < m_treeModel.columnCount(); ++column)
            m_tree->resizeColumnToContents(column);
    }
    if (current)
        m_tree->setCurrentIndex(m_treeModel.indexOf(*current));
}

void ActivityWindow::selectCurrentSession()
{
    if (m_pages->currentWidget() == m_tree) {
        const std::optional<int> row = m_treeModel.sessionRow(m_tree->currentIndex());
        if (!row)
            return m_activity.selectSession(std::nullopt, {});
        return m_activity.selectSession(m_treeModel.keyAt(*row), m_treeModel.sqlIdAt(*row));
    }
    // The grid may still have no selection model, which is treated as no current row.
    const QModelIndex current = m_grid->selectionModel() ? m_grid->selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid() || m_pages->currentWidget() != m_grid)
        return m_activity.selectSession(std::nullopt, {});
    // Sid, serial and SQL id are read as text from the current row's sibling cells.
    const auto cell = [&current](int column) { return current.siblingAtColumn(column).data().toString(); };
    m_activity.selectSession(SessionKey{cell(ActivitySnapshot::Sid), cell(ActivitySnapshot::Serial)},
                             cell(ActivitySnapshot::SqlId));
}
