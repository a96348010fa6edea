#include "UnidadMenuPrincipal.h"
#include "ui_UnidadMenuPrincipal.h"

#include "ActivityWindow.h"
#include "EdgeAnchors.h"
#include "ErrorBox.h"
#include "Failure.h"
#include "HistoryWriter.h"
#include "PanelSettings.h"
#include "TabMarks.h"
#include "Texts.h"
#include "TrendsModule.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

namespace {
// uic applies only the designed size of a top-level form, not its place.
constexpr QPoint designedPosition(192, 114);
}

TformMenuPrincipal::TformMenuPrincipal(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TformMenuPrincipal>()), m_live(new LiveControls(this))
{
    ui->setupUi(this);
    restorePanelTexts();
    useClientPathForThisRun(loadClientPath());
    setAttribute(Qt::WA_DeleteOnClose);
    move(designedPosition);

    auto *anchors = new EdgeAnchors(this);
    anchors->anchor(ui->GroupBox1, Qt::RightEdge);
    anchors->anchor(ui->tab, Qt::RightEdge | Qt::BottomEdge);

    // Each view's grid by the name its entry in monitoringViews gives; its
    // tab is the page that holds the grid.
    m_marks = new TabMarks(ui->tab);
    for (const std::unique_ptr<MonitoringView> &view : m_monitor.views()) {
        auto *grid = findChild<DataGrid *>(view->definition().gridName);
        grid->setModel(&view->dataSource());
        m_marks->follow(ui->tab->indexOf(grid->parentWidget()), &view->query());
        connect(view.get(), &MonitoringView::firstColumnWidthRequested, grid, &DataGrid::setFirstColumnWidth);
        if (const std::optional<UsageBarColumns> bar = view->definition().usageBar)
            grid->setUsageBar(bar->used, bar->size);
    }

    ui->tab->setCornerWidget(m_live, Qt::TopRightCorner);
    connect(ui->bConectar, &QPushButton::clicked, this, &TformMenuPrincipal::bConectarClick);
    connect(m_live, &LiveControls::refreshRequested, this, &TformMenuPrincipal::refreshViews);
    connect(m_live, &LiveControls::clientPathChosen, this, &TformMenuPrincipal::chooseClientPath);
    connect(m_live, &LiveControls::intervalChanged, this, &TformMenuPrincipal::setAutoRefreshInterval);
    connect(&m_monitor, &DatabaseMonitor::activityChanged, this, &TformMenuPrincipal::showActivity);
    connect(&m_monitor, &DatabaseMonitor::viewsRefreshed, m_live, &LiveControls::showRefreshed);
    connect(new QShortcut(QKeySequence::Refresh, this), &QShortcut::activated, this,
            &TformMenuPrincipal::refreshViews);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] {
        if (auto *grid = ui->tab->currentWidget()->findChild<DataGrid *>())
            grid->showFilter();
    });
    // Escape cancels only what runs; otherwise it does nothing, as designed.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, &m_monitor, &DatabaseMonitor::cancel);
    addActivityAction();
    addTrendsAction();
}

// The activity window reads through the monitor, which goes before the
// window's children do.
TformMenuPrincipal::~TformMenuPrincipal()
{
    delete m_activityWindow;
    delete m_trendsWindow;
}

// One action for the shortcut and both sessions grids' menus: a shortcut
// held by one action is never ambiguous.
void TformMenuPrincipal::addActivityAction()
{
    m_openActivity = new QAction(Texts::activityMenuEntry(), this);
    m_openActivity->setObjectName(QStringLiteral("abrirActividad"));
    m_openActivity->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_openActivity->setShortcutContext(Qt::WindowShortcut);
    m_openActivity->setEnabled(false);
    connect(m_openActivity, &QAction::triggered, this, &TformMenuPrincipal::showActivityWindow);
    addAction(m_openActivity);
    for (QWidget *grid : {static_cast<QWidget *>(ui->tablaConexionesProgramas), static_cast<QWidget *>(ui->tablaConexionesUsuarios)}) {
        auto *separator = new QAction(grid);
        separator->setSeparator(true);
        grid->addAction(separator);
        grid->addAction(m_openActivity);
    }
}

void TformMenuPrincipal::showActivityWindow()
{
    if (!m_monitor.conexionBD().isConnected())
        return;
    if (!m_activityWindow) {
        m_activityWindow = new ActivityWindow(m_monitor, this);
        placeBeside(*m_activityWindow, *this);
        connect(m_activityWindow, &ActivityWindow::refreshRequested, this, &TformMenuPrincipal::refreshViews);
    }
    m_activityWindow->show();
    m_activityWindow->raise();
    m_activityWindow->activateWindow();
}

// The history file is written from the first connect on. Its troubles are
// told once each, after the delivery that brought them has returned.
void TformMenuPrincipal::addTrendsAction()
{
    m_monitor.recordHistoryIn(HistoryWriter::defaultPath());
    connect(m_monitor.history(), &HistoryWriter::problem, this, [this](const QString &message) {
        QTimer::singleShot(0, this, [this, message] { showWarningBox(message, this); });
    });
    auto *openTrends = new QAction(Texts::trendsMenuEntry(), this);
    openTrends->setObjectName(QStringLiteral("abrirTendencias"));
    openTrends->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    openTrends->setShortcutContext(Qt::WindowShortcut);
    addAction(openTrends);
    connect(openTrends, &QAction::triggered, this, [this] { showTrendsWindow({}); });
    // From the grid's menu: the tablespaces of the selected rows.
    auto *fromGrid = new QAction(Texts::trendsMenuEntry(), ui->tablaTablespaces);
    fromGrid->setObjectName(QStringLiteral("tendenciasTablespaces"));
    connect(fromGrid, &QAction::triggered, this, [this] {
        QStringList tablespaces;
        if (QItemSelectionModel *selection = ui->tablaTablespaces->selectionModel()) {
            for (const QModelIndex &row : selection->selectedRows(0))
                tablespaces.append(row.data().toString());
        }
        tablespaces.removeDuplicates();
        showTrendsWindow(tablespaces);
    });
    auto *separator = new QAction(ui->tablaTablespaces);
    separator->setSeparator(true);
    ui->tablaTablespaces->addAction(separator);
    ui->tablaTablespaces->addAction(fromGrid);
}

void TformMenuPrincipal::showTrendsWindow(const QStringList &tablespaces)
{
    try {
        if (!m_trendsWindow) {
            m_trendsWindow = trendsmodule::openWindow(m_monitor, this);
            placeBeside(*m_trendsWindow, *this);
        }
        if (!tablespaces.isEmpty())
            trendsmodule::showTablespaces(m_trendsWindow, tablespaces);
    } catch (const std::exception &failure) {
        showErrorBox(failure, this);
        return;
    }
    m_trendsWindow->show();
    m_trendsWindow->raise();
    m_trendsWindow->activateWindow();
}

// A connect that starts with auto-refresh on keeps the password it opens
// the session with, for opening it again if it is lost.
void TformMenuPrincipal::bConectarClick()
{
    try {
        ::bConectarClick(m_monitor, *this);
        if (m_monitor.activity() == DatabaseMonitor::Activity::Connecting)
            m_autoRefresh.keepPassword(passwordText());
    } catch (const std::exception &failure) {
        showErrorBox(failure, this);
    }
}

// Switched on while connected: the password box's text is taken for the
// session's while the panel still names that session; a wrong one fails
// the one reconnect it is tried on, which then switches auto-refresh off.
void TformMenuPrincipal::setAutoRefreshInterval(int seconds)
{
    const bool wasOff = m_autoRefresh.interval() == 0;
    m_autoRefresh.setInterval(seconds);
    const TZConnection &connection = m_monitor.conexionBD();
    if (wasOff && connection.isConnected() && userText() == connection.user()
        && databaseText() == connection.database() && hostText() == connection.hostName())
        m_autoRefresh.keepPassword(passwordText());
}

void TformMenuPrincipal::refreshViews()
{
    ::refreshClick(m_monitor, *this);
}

// A session opened from here on uses the path; an open one keeps its own.
void TformMenuPrincipal::useClientPathForThisRun(ClientPath path)
{
    m_monitor.conexionBD().setClientPath(path);
    m_live->showChosenPath(path);
}

void TformMenuPrincipal::chooseClientPath(ClientPath path)
{
    useClientPathForThisRun(path);
    saveClientPath(path);
}

void TformMenuPrincipal::showActivity(DatabaseMonitor::Activity activity)
{
    // The connect takes its settings, the path among them, as it begins.
    if (activity == DatabaseMonitor::Activity::Connecting)
        m_live->showSessionPath(m_monitor.conexionBD().clientPath());
    const bool busy = activity != DatabaseMonitor::Activity::Idle;
    for (QLineEdit *edit : {ui->txtUsuario, ui->txtContrasena, ui->txtBD, ui->txtServidor, ui->txtPuerto})
        edit->setReadOnly(busy);
    const bool connected = m_monitor.conexionBD().isConnected();
    m_live->showActivity(activity, connected);
    m_marks->showActivity(activity, connected);
    m_openActivity->setEnabled(connected);
    if (!connected && m_activityWindow)
        m_activityWindow->close();
}

void TformMenuPrincipal::FormShow()
{
    ui->tab->setCurrentWidget(ui->tabTablespaces);
}

void TformMenuPrincipal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show is the window coming back from minimized, not a new show.
    if (!event->spontaneous())
        FormShow();
}

void TformMenuPrincipal::restorePanelTexts()
{
    const std::optional<PanelTexts> saved = loadPanelTexts();
    if (!saved)
        return;
    ui->txtUsuario->setText(saved->user);
    ui->txtServidor->setText(saved->server);
    ui->txtPuerto->setText(saved->port);
    ui->txtBD->setText(saved->database);
}

QString TformMenuPrincipal::userText() const
{
    return ui->txtUsuario->text();
}

QString TformMenuPrincipal::passwordText() const
{
    return ui->txtContrasena->text();
}

QString TformMenuPrincipal::databaseText() const
{
    return ui->txtBD->text();
}

QString TformMenuPrincipal::hostText() const
{
    return ui->txtServidor->text();
}

QString TformMenuPrincipal::portText() const
{
    return ui->txtPuerto->text();
}

void TformMenuPrincipal::setConnectButtonCaption(const QString &caption)
{
    ui->bConectar->setText(caption);
}

// A connect that leaves the session open connected, even when a view failed
// afterwards: the caption reads "Desc&onectar".
void TformMenuPrincipal::rememberPanelTexts(const PanelTexts &texts)
{
    savePanelTexts(texts);
}

void TformMenuPrincipal::reportFailure(const Failure &failure)
{
    m_live->stopAutoRefresh();
    showErrorBox(failure, this);
}

void TformMenuPrincipal::showUnattendedFailure(const Failure &failure, const QDateTime &retry)
{
    if (m_autoRefresh.interval() == 0)
        m_live->stopAutoRefresh();
    m_live->showUnattendedFailure(failure, retry);
}

void TformMenuPrincipal::showLogonWarning(const QString &message)
{
    showWarningBox(message, this);
}
