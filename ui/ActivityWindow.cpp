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
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString geometryKey = QStringLiteral("actividad/geometria");
const QString splitterKey = QStringLiteral("actividad/divisor");

// What a tree item keeps of its session.
enum ItemRole { SidRole = Qt::UserRole, SerialRole, SqlIdRole };

// The snapshot's columns the tree shows, in Texts::blockingTreeTitles() order.
constexpr int treeColumns[] = {ActivitySnapshot::Sid,   ActivitySnapshot::User,  ActivitySnapshot::Status,
                               ActivitySnapshot::Event, ActivitySnapshot::SqlId, ActivitySnapshot::Marks};

} // namespace

ActivityWindow::ActivityWindow(DatabaseMonitor &monitor, QWidget *parent)
    : QWidget(parent, Qt::Window), m_activity(monitor)
{
    setObjectName(QStringLiteral("ventanaActividad"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Texts::activityTitle());
    buildLayout();
    restoreLayout();

    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ActivityWindow::selectCurrentSession);
    connect(&m_activity, &ActivityMonitor::snapshotChanged, this, &ActivityWindow::showSnapshot);
    connect(&m_activity, &ActivityMonitor::readabilityChanged, this, &ActivityWindow::showReadability);
    connect(&m_activity, &ActivityMonitor::sqlTextChanged, m_sqlText, &QPlainTextEdit::setPlainText);
    connect(&m_activity, &ActivityMonitor::failed, this, [this](const Failure &failure) { showErrorBox(failure, this); });
    connect(m_hideBackground, &QCheckBox::toggled, this, [this](bool hide) { m_activity.setBackgroundShown(!hide); });
    connect(m_blockingOnly, &QCheckBox::toggled, this, [this] {
        showPage();
        m_settle.start();
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this, &ActivityWindow::refreshRequested);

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
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("arbolBloqueos"));
    m_tree->setHeaderLabels(Texts::blockingTreeTitles());
    m_tree->setRootIsDecorated(true);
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
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_splitter);
}

void ActivityWindow::restoreLayout()
{
    const QSettings settings;
    if (!restoreGeometry(settings.value(geometryKey).toByteArray()))
        resize(980, 600);
    m_splitter->restoreState(settings.value(splitterKey).toByteArray());
}

// The tree is filled when it is shown: a refresh of the grid does not pay for it.
void ActivityWindow::showSnapshot()
{
    followGridSelection();
    m_treeStale = true;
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
    if (m_grid->selectionModel() == m_followed)
        return;
    m_followed = m_grid->selectionModel();
    if (m_followed)
        connect(m_followed, &QItemSelectionModel::currentRowChanged, &m_settle, qOverload<>(&QTimer::start));
}

// Rebuilt whole from each snapshot (chains are short); the session that was
// current stays current.
void ActivityWindow::fillTree()
{
    const QTreeWidgetItem *current = m_tree->currentItem();
    const QVariant currentSid = current ? current->data(0, SidRole) : QVariant();
    const QVariant currentSerial = current ? current->data(0, SerialRole) : QVariant();
    const QSignalBlocker quiet(m_tree);
    m_treeStale = false;
    m_tree->clear();
    const ActivitySnapshot &snapshot = m_activity.snapshot();
    std::vector<QTreeWidgetItem *> items;
    items.reserve(snapshot.chains.size());
    QTreeWidgetItem *restored = nullptr;
    for (const BlockingNode &node : snapshot.chains) {
        QStringList texts;
        for (int column : treeColumns)
            texts << snapshot.all->columns[std::size_t(column)].text(std::size_t(node.row));
        auto *item = node.parent < 0 ? new QTreeWidgetItem(m_tree, texts)
                                     : new QTreeWidgetItem(items[std::size_t(node.parent)], texts);
        const SessionKey key = snapshot.keyAt(node.row);
        item->setData(0, SidRole, key.sid);
        item->setData(0, SerialRole, key.serial);
        item->setData(0, SqlIdRole, texts[4]);
        for (int column = 0; column < m_tree->columnCount(); ++column)
            item->setBackground(column, node.direct > 0 ? BlockingRowDelegate::blockerColour
                                                        : BlockingRowDelegate::waiterColour);
        if (key.sid == currentSid && key.serial == currentSerial)
            restored = item;
        items.push_back(item);
    }
    if (items.empty()) {
        auto *none = new QTreeWidgetItem(m_tree, QStringList{Texts::noBlocking()});
        none->setFlags(Qt::NoItemFlags);
        none->setFirstColumnSpanned(true);
    }
    m_tree->expandAll();
    for (int column = 0; column < m_tree->columnCount(); ++column)
        m_tree->resizeColumnToContents(column);
    if (restored)
        m_tree->setCurrentItem(restored);
}

void ActivityWindow::selectCurrentSession()
{
    if (m_pages->currentWidget() == m_tree) {
        const QTreeWidgetItem *item = m_tree->currentItem();
        if (!item || !item->data(0, SidRole).isValid())
            return m_activity.selectSession(std::nullopt, {});
        return m_activity.selectSession(
            SessionKey{item->data(0, SidRole).toString(), item->data(0, SerialRole).toString()},
            item->data(0, SqlIdRole).toString());
    }
    const QModelIndex current = m_grid->selectionModel() ? m_grid->selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid() || m_pages->currentWidget() != m_grid)
        return m_activity.selectSession(std::nullopt, {});
    const auto cell = [&current](int column) { return current.siblingAtColumn(column).data().toString(); };
    m_activity.selectSession(SessionKey{cell(ActivitySnapshot::Sid), cell(ActivitySnapshot::Serial)},
                             cell(ActivitySnapshot::SqlId));
}
