#include "TrendsWindow.h"

#include "CsvText.h"
#include "DatabaseMonitor.h"
#include "ErrorBox.h"
#include "Failure.h"
#include "HistoryStore.h"
#include "HistoryWriter.h"
#include "OffThread.h"
#include "Texts.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <utility>

namespace {

// Tablespaces drawn when the user has chosen none: the most urgent.
constexpr int firstCharted = 4;
// Before the window is laid out, the charts' share of its width.
constexpr double chartShare = 0.5;
// The used space's lines, the widest drawn.
constexpr int usedPenWidth = 2;
// Refreshes come at most every few seconds; one read after a burst.
constexpr int reloadDelayMs = 1000;
// Lines are added to the space chart for this long per turn of the loop,
// which also lays out and paints what came before: well within 50 ms.
constexpr int linesSliceMs = 8;

const QList<QColor> linePalette = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                               QColor(0x94, 0x67, 0xbd), QColor(0xff, 0x7f, 0x0e), QColor(0x8c, 0x56, 0x4b),
                               QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};

QString timeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// One line per run, sharing name, pen and tooltip, on the chart's two axes;
// only the first of a line `inLegend` has a marker there, so the legend
// names each line once whatever its gaps.
void addRuns(QChart &chart, const QString &name, const QPen &pen, const ChartRuns &runs, QWidget *tipOwner,
             bool inLegend = true)
{
    bool first = true;
    for (const QList<QPointF> &points : runs) {
        auto *series = new QLineSeries;
        series->setName(name);
        series->setPen(pen);
        series->replace(points);
        chart.addSeries(series);
        for (QAbstractAxis *axis : chart.axes())
            series->attachAxis(axis);
        for (QLegendMarker *marker : chart.legend()->markers(series))
            marker->setVisible(first && inLegend);
        first = false;
        QObject::connect(series, &QLineSeries::hovered, tipOwner, [series](const QPointF &point, bool state) {
            if (!state)
                return;
            QToolTip::showText(QCursor::pos(),
                               Texts::pointTip(series->name(), QLocale().toString(point.y(), 'f', 1),
                                               timeText(qint64(point.x()))));
        });
    }
}

// Time over [from, to) and values from 0 to `top`, added before any line so
// that each line is scaled once, as it comes.
void addAxes(QChart &chart, qint64 from, qint64 to, qint64 span, double top)
{
    auto *time = new QDateTimeAxis;
    time->setFormat(span <= 86400 ? QStringLiteral("HH:mm") : QStringLiteral("dd/MM"));
    time->setRange(QDateTime::fromSecsSinceEpoch(from), QDateTime::fromSecsSinceEpoch(to));
    auto *values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setRange(0, std::max(top, 1.0) * 1.05);
    values->applyNiceNumbers();
    chart.addAxis(time, Qt::AlignBottom);
    chart.addAxis(values, Qt::AlignLeft);
}

double highest(const ChartRuns &runs)
{
    double top = 0;
    for (const QList<QPointF> &run : runs) {
        for (const QPointF &point : run)
            top = std::max(top, point.y());
    }
    return top;
}

// A chart with nothing on it but its title.
QChart *emptyChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

} // namespace

// What a read brings back, made whole on a pool thread.
struct TrendsWindow::Loaded
{
    quint64 load = 0;
    std::vector<StoredDatabase> databases;
    qint64 chosen = -1;
    HistoryRange history;
    TrendView view;
    qint64 from = 0;
    qint64 to = 0;
};

TrendsWindow::TrendsWindow(DatabaseMonitor &monitor, QWidget *parent)
    : QWidget(parent, Qt::Window), m_monitor(monitor),
      m_path(monitor.history() ? monitor.history()->path() : HistoryWriter::defaultPath())
{
    setObjectName(QStringLiteral("ventanaTendencias"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Texts::trendsTitle());
    buildLayout();
    resize(1000, 620);

    m_nextLines.setSingleShot(true);
    m_nextLines.setInterval(0);
    connect(&m_nextLines, &QTimer::timeout, this, &TrendsWindow::addLines);
    m_reload.setSingleShot(true);
    m_reload.setInterval(reloadDelayMs);
    connect(&m_reload, &QTimer::timeout, this, &TrendsWindow::load);
    if (HistoryWriter *history = monitor.history())
        connect(history, &HistoryWriter::recorded, &m_reload, qOverload<>(&QTimer::start));
    connect(m_range, &QComboBox::currentIndexChanged, this, &TrendsWindow::load);
    connect(m_database, &QComboBox::activated, this, &TrendsWindow::load);
    connect(&m_model, &TrendsTableModel::checksChanged, this, &TrendsWindow::drawSpace);
    load();
}

void TrendsWindow::buildLayout()
{
    m_database = new QComboBox;
    m_database->setObjectName(QStringLiteral("baseDatos"));
    m_database->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_range = new QComboBox;
    m_range->setObjectName(QStringLiteral("intervalo"));
    m_range->addItems(Texts::trendRanges());
    m_range->setCurrentIndex(Month);
    auto *exportChartButton = new QPushButton(Texts::exportChart());
    exportChartButton->setObjectName(QStringLiteral("exportarGrafico"));
    auto *exportCsvButton = new QPushButton(Texts::exportHistoryCsv());
    exportCsvButton->setObjectName(QStringLiteral("exportarCsv"));
    connect(exportChartButton, &QPushButton::clicked, this, &TrendsWindow::chooseExportFile);
    connect(exportCsvButton, &QPushButton::clicked, this, &TrendsWindow::chooseCsvFile);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(Texts::trendDatabase()));
    bar->addWidget(m_database);
    bar->addWidget(new QLabel(Texts::trendRange()));
    bar->addWidget(m_range);
    bar->addStretch();
    bar->addWidget(exportChartButton);
    bar->addWidget(exportCsvButton);

    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("tablaTendencias"));
    m_table->setModel(&m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_spaceChart = new QChartView(emptyChart(Texts::spaceChartTitle()));
    m_spaceChart->setObjectName(QStringLiteral("graficoEspacio"));
    m_spaceChart->setRenderHint(QPainter::Antialiasing);
    m_sessionsChart = new QChartView(emptyChart(Texts::sessionsChartTitle()));
    m_sessionsChart->setObjectName(QStringLiteral("graficoSesiones"));
    m_sessionsChart->setRenderHint(QPainter::Antialiasing);

    auto *charts = new QSplitter(Qt::Vertical);
    charts->addWidget(m_spaceChart);
    charts->addWidget(m_sessionsChart);
    charts->setStretchFactor(0, 2);
    charts->setStretchFactor(1, 1);
    auto *sides = new QSplitter(Qt::Horizontal);
    sides->addWidget(m_table);
    sides->addWidget(charts);
    sides->setStretchFactor(1, 1);
    sides->setSizes({460, 540});

    m_status = new QLabel(Texts::loadingHistory());
    m_status->setObjectName(QStringLiteral("estadoTendencias"));

    auto *layout = new QVBoxLayout(this);
    // The window must fit a small screen at twice the scale: its controls'
    // minimum sizes give way rather than push it off the screen.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addLayout(bar);
    layout->addWidget(sides, 1);
    layout->addWidget(m_status);
}

qint64 TrendsWindow::rangeSeconds() const
{
    static constexpr qint64 seconds[] = {86400, 7 * 86400, 30 * 86400, 365 * 86400};
    return seconds[std::clamp(m_range->currentIndex(), 0, 3)];
}

// The columns a line can show across the space chart's plot: a line two
// pixels wide shows nothing finer than two pixels. Before the window is
// first laid out, the plot is taken as its share of the window.
int TrendsWindow::chartColumns() const
{
    const double plot = m_spaceChart->chart()->plotArea().width();
    const double width = m_spaceChart->isVisible() && plot > 0 ? plot : this->width() * chartShare;
    return std::max(100, int(width / usedPenWidth));
}

void TrendsWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_loadedOnce && m_spaceChart->width() > m_chartWidth * 5 / 4)
        m_reload.start();
}

// The database chosen in the list; at first the one the session is on,
// else the one sampled last.
void TrendsWindow::load()
{
    const qint64 chosen = m_database->currentIndex() >= 0 ? m_database->currentData().toLongLong() : -1;
    const std::optional<DatabaseIdentity> current = m_monitor.identity();
    const qint64 to = QDateTime::currentSecsSinceEpoch() + 1;
    const qint64 from = to - rangeSeconds();
    const quint64 load = ++m_loads;
    const int columns = chartColumns();
    m_chartWidth = m_spaceChart->isVisible() ? m_spaceChart->width() : int(width() * chartShare);
    runOffThread<Loaded>(
        this,
        [path = m_path, chosen, current, from, to, load, columns](QPromise<Loaded> &) {
            Loaded loaded;
            loaded.load = load;
            loaded.from = from;
            loaded.to = to;
            if (!QFile::exists(path))
                return loaded;
            try {
                HistoryStore store(path, HistoryStore::Access::ReadOnly);
                loaded.databases = store.databases();
                for (const StoredDatabase &database : loaded.databases) {
                    if (database.key == chosen || (chosen < 0 && current && database.identity == *current))
                        loaded.chosen = database.key;
                }
                if (loaded.chosen < 0 && !loaded.databases.empty())
                    loaded.chosen = loaded.databases.front().key;
                if (loaded.chosen >= 0) {
                    loaded.history = store.read(loaded.chosen, from, to);
                    loaded.view = prepareTrendView(loaded.history, from, to, columns);
                }
            } catch (const Failure &) {
                // Unreadable now (being moved aside, say): shown as no history.
            }
            return loaded;
        },
        [this](Loaded loaded) {
            if (loaded.load == m_loads)
                adopt(std::move(loaded));
        });
}

// Takes the read whole: nothing of a year's samples is copied on the
// window's thread.
void TrendsWindow::adopt(Loaded loaded)
{
    m_database->clear();
    for (const StoredDatabase &database : loaded.databases) {
        m_database->addItem(QStringLiteral("%1 (%2, DBID %3)")
                                .arg(database.identity.name, database.identity.instance)
                                .arg(database.identity.dbid),
                            database.key);
        if (database.key == loaded.chosen)
            m_database->setCurrentIndex(m_database->count() - 1);
    }
    m_history = std::move(loaded.history);
    m_totalSessions = std::move(loaded.view.totalSessions);
    m_activeSessions = std::move(loaded.view.activeSessions);
    m_from = loaded.from;
    m_to = loaded.to;
    const bool none = loaded.view.tablespaces.empty();
    m_model.setTrends(std::move(loaded.view.tablespaces), m_wanted, m_wanted.isEmpty() ? firstCharted : 0);
    if (!none)
        m_wanted.clear();
    m_status->setText(none ? Texts::noHistory() : m_path);
    m_loadedOnce = true;
    m_drawnAfterLoad = true;
    drawSessions();
    drawSpace();
}

void TrendsWindow::showTablespaces(const QStringList &tablespaces)
{
    m_wanted = tablespaces;
    if (m_loadedOnce)
        load();
}

// The new chart takes the view at once, with the view's updates held; its
// lines are added a slice at a time (addLines), so that charting fifty
// tablespaces never holds the window's loop: each line costs Qt Charts about
// a millisecond whatever its points.
void TrendsWindow::drawSpace()
{
    m_pending.clear();
    // The scale follows the used and allocated space; a maximum far above
    // them (32 GB of autoextend over a 700 MB tablespace) stays off the
    // chart rather than flatten every line, one within reach shows.
    double top = 0;
    std::vector<double> maxima;
    int drawn = 0;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (!m_model.isChecked(row))
            continue;
        const TablespaceTrend &trend = m_model.trends()[std::size_t(row)];
        const QColor color = linePalette[drawn++ % linePalette.size()];
        top = std::max({top, highest(trend.used), highest(trend.allocated)});
        maxima.push_back(highest(trend.maximum));
        m_pending.push_back({Texts::usedSeries(trend.name), QPen(color, usedPenWidth), trend.used, true});
        // The legend names the tablespaces by their used line; the dashed
        // (allocated) and dotted (maximum) ones of the same colour say
        // what they are in their tooltips.
        m_pending.push_back({Texts::allocatedSeries(trend.name), QPen(color, 1, Qt::DashLine), trend.allocated, false});
        m_pending.push_back({Texts::maximumSeries(trend.name), QPen(color, 1, Qt::DotLine), trend.maximum, false});
    }
    const double reach = top * 1.5;
    for (double maximum : maxima) {
        if (maximum <= reach)
            top = std::max(top, maximum);
    }
    std::reverse(m_pending.begin(), m_pending.end()); // taken from the back, in the table's order
    QChart *chart = emptyChart(Texts::spaceChartTitle());
    addAxes(*chart, m_from, m_to, rangeSeconds(), top);
    m_spaceChart->setUpdatesEnabled(false);
    QChart *old = m_spaceChart->chart();
    m_spaceChart->setChart(chart);
    delete old;
    addLines();
}

void TrendsWindow::addLines()
{
    QElapsedTimer slice;
    slice.start();
    QChart &chart = *m_spaceChart->chart();
    while (!m_pending.empty() && slice.elapsed() < linesSliceMs) {
        const PendingLine &line = m_pending.back();
        addRuns(chart, line.name, line.pen, line.runs, this, line.inLegend);
        m_pending.pop_back();
    }
    if (!m_pending.empty()) {
        m_nextLines.start();
        return;
    }
    m_nextLines.stop();
    m_spaceChart->setUpdatesEnabled(true);
    if (std::exchange(m_drawnAfterLoad, false))
        emit shown();
}

void TrendsWindow::drawSessions()
{
    QChart *chart = emptyChart(Texts::sessionsChartTitle());
    addAxes(*chart, m_from, m_to, rangeSeconds(), std::max(highest(m_totalSessions), highest(m_activeSessions)));
    addRuns(*chart, Texts::totalSessions(), QPen(linePalette[0], 2), m_totalSessions, this);
    addRuns(*chart, Texts::activeSessions(), QPen(linePalette[1], 2), m_activeSessions, this);
    QChart *old = m_sessionsChart->chart();
    m_sessionsChart->setChart(chart);
    delete old;
}

void TrendsWindow::exportChart(const QString &path, bool sessions)
{
    while (!m_pending.empty())
        addLines();
    QChartView *view = sessions ? m_sessionsChart : m_spaceChart;
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator generator;
        generator.setFileName(path);
        generator.setSize(view->size());
        generator.setViewBox(view->rect());
        generator.setTitle(view->chart()->title());
        QPainter painter;
        if (!painter.begin(&generator))
            throw Failure(Texts::cannotSave(path, QString()).toStdString());
        view->render(&painter);
        painter.end();
        if (!QFile::exists(path))
            throw Failure(Texts::cannotSave(path, QString()).toStdString());
        return;
    }
    if (!view->grab().save(path, "PNG"))
        throw Failure(Texts::cannotSave(path, QFile(path).errorString()).toStdString());
}

void TrendsWindow::exportCsv(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(Texts::cannotSave(path, file.errorString()).toStdString());
    file.write(csvRecord({Texts::trendTitles()[0], QStringLiteral("Contenido"), QStringLiteral("Momento"),
                          QStringLiteral("Usado (MB)"), QStringLiteral("Asignado (MB)"), QStringLiteral("Máximo (MB)")}));
    for (const TablespaceSeries &series : m_history.tablespaces) {
        for (const TablespacePoint &point : series.points) {
            file.write(csvRecord({series.name, series.contents,
                                  QDateTime::fromSecsSinceEpoch(point.at).toString(Qt::ISODate),
                                  QString::number(point.usedMb, 'f', 2), QString::number(point.sizeMb, 'f', 2),
                                  QString::number(point.maxMb, 'f', 2)}));
        }
    }
    if (!file.commit())
        throw Failure(Texts::cannotSave(path, file.errorString()).toStdString());
}

void TrendsWindow::chooseExportFile()
{
    const QString path = QFileDialog::getSaveFileName(this, Texts::exportChart(), QString(), Texts::chartFileFilter());
    if (path.isEmpty())
        return;
    try {
        exportChart(path);
    } catch (const std::exception &failure) {
        showErrorBox(failure, this);
    }
}

void TrendsWindow::chooseCsvFile()
{
    const QString path = QFileDialog::getSaveFileName(this, Texts::exportHistoryCsv(), QString(), Texts::csvFileFilter());
    if (path.isEmpty())
        return;
    try {
        exportCsv(path);
    } catch (const std::exception &failure) {
        showErrorBox(failure, this);
    }
}
