#include "UnidadMenuPrincipal.h"
#include "ui_UnidadMenuPrincipal.h"

#include "EdgeAnchors.h"
#include "ErrorBox.h"
#include "Failure.h"
#include "PanelSettings.h"
#include "TabMarks.h"

#include <QShortcut>
#include <QShowEvent>
#include <array>

namespace {
// uic applies only the designed size of a top-level form, not its place.
constexpr QPoint designedPosition(192, 114);
}

TformMenuPrincipal::TformMenuPrincipal(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TformMenuPrincipal>()), m_live(new LiveControls(this))
{
    ui->setupUi(this);
    restorePanelTexts();
    setAttribute(Qt::WA_DeleteOnClose);
    move(designedPosition);

    auto *anchors = new EdgeAnchors(this);
    anchors->anchor(ui->GroupBox1, Qt::RightEdge);
    anchors->anchor(ui->tab, Qt::RightEdge | Qt::BottomEdge);

    const std::array<DataGrid *, 4> grids{ui->tablaTablespaces, ui->tablaFicherosDatos,
                                          ui->tablaConexionesProgramas, ui->tablaConexionesUsuarios};
    m_marks = new TabMarks(ui->tab);
    const std::array<MonitoringView *, 4> views = m_monitor.views();
    for (std::size_t i = 0; i < grids.size(); ++i) {
        grids[i]->setModel(&views[i]->dataSource());
        m_marks->follow(int(i), &views[i]->query());
        connect(views[i], &MonitoringView::firstColumnWidthRequested, grids[i], &DataGrid::setFirstColumnWidth);
    }

    // "MB Usados" drawn over a bar of its share of "MB Tamaño".
    ui->tablaTablespaces->setUsageBar(3, 2);

    ui->tab->setCornerWidget(m_live, Qt::TopRightCorner);
    connect(ui->bConectar, &QPushButton::clicked, this, &TformMenuPrincipal::bConectarClick);
    connect(m_live, &LiveControls::refreshRequested, this, &TformMenuPrincipal::refreshViews);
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

void TformMenuPrincipal::showActivity(DatabaseMonitor::Activity activity)
{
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

void TformMenuPrincipal::rememberPanelTexts() const
{
    savePanelTexts({userText(), hostText(), portText(), databaseText()});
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

// Every round trip ends here. A click that leaves the session open connected
// it, even when a view failed afterwards: the caption reads "Desc&onectar".
void TformMenuPrincipal::setConnectButtonCaption(const QString &caption)
{
    ui->bConectar->setText(caption);
    if (m_monitor.conexionBD().isConnected())
        rememberPanelTexts();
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
