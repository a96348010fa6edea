#include "UnidadMenuPrincipal.h"
#include "ui_UnidadMenuPrincipal.h"

#include "EdgeAnchors.h"
#include "ErrorBox.h"
#include "Failure.h"
#include "PanelSettings.h"
#include "TabMarks.h"

#include <QShortcut>
#include <QShowEvent>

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
}

TformMenuPrincipal::~TformMenuPrincipal() = default;

void TformMenuPrincipal::bConectarClick()
{
    try {
        ::bConectarClick(m_monitor, *this);
    } catch (const std::exception &failure) {
        showErrorBox(failure, this);
    }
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

void TformMenuPrincipal::showLogonWarning(const QString &message)
{
    showWarningBox(message, this);
}
