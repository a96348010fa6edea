// The "Tendencias" window: the history of the chosen database over a chosen
// range (24 h, 7 d, 30 d, 1 año) as line charts (used, allocated and maximum
// MB of the tablespaces checked in the table; sessions in total and active),
// with no line drawn across a gap, and beside them the table of trends. The
// history is read and prepared off the window's thread, again whenever the
// monitor records. Exports a chart as PNG or SVG and the range as CSV.
// Non-modal; the main window keeps one at a time. Threads: the window's only.
#pragma once

#include "HistorySamples.h"
#include "TrendView.h"
#include "TrendsTableModel.h"

#include <QPen>
#include <QTimer>
#include <QWidget>

class DatabaseMonitor;
class QChartView;
class QComboBox;
class QLabel;
class QTableView;

class TrendsWindow : public QWidget
{
    Q_OBJECT

public:
    enum Range { Day, Week, Month, Year };

    // A window of its own over `parent`, which must own `monitor`; create
    // with new: it deletes itself when closed. Reads the monitor's history
    // file (the default one when the monitor keeps none).
    TrendsWindow(DatabaseMonitor &monitor, QWidget *parent);

    // Checks `tablespaces` in the table (and so in the chart), once read.
    void showTablespaces(const QStringList &tablespaces);
    // Writes the space chart (or the sessions chart) to `path`, SVG when it
    // ends in ".svg", PNG otherwise. Throws Failure when it cannot.
    void exportChart(const QString &path, bool sessions = false);
    // Writes the range's samples as CSV. Throws Failure when it cannot.
    void exportCsv(const QString &path);

signals:
    // A range was read and drawn, every line of it (tests, the benchmark).
    void shown();

protected:
    // A chart grown well past the width its lines were cut for reads them
    // again, cut to its new width.
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Loaded;
    void buildLayout();
    void load();
    void adopt(Loaded loaded);
    int chartColumns() const;
    void drawSpace();
    void addLines();
    void drawSessions();
    void chooseExportFile();
    void chooseCsvFile();
    qint64 rangeSeconds() const;

    DatabaseMonitor &m_monitor;
    QString m_path;
    QComboBox *m_database;
    QComboBox *m_range;
    QLabel *m_status;
    QTableView *m_table;
    QChartView *m_spaceChart;
    QChartView *m_sessionsChart;
    TrendsTableModel m_model;
    ChartRuns m_totalSessions;
    ChartRuns m_activeSessions;
    HistoryRange m_history;
    qint64 m_from = 0;
    qint64 m_to = 0;
    int m_chartWidth = 0; // the space chart's width when the lines were last read
    quint64 m_loads = 0;
    QStringList m_wanted;
    QTimer m_reload;
    bool m_loadedOnce = false;
    // The space chart's lines not added yet, the next last; `shown` is due
    // once they are in.
    struct PendingLine
    {
        QString name;
        QPen pen;
        ChartRuns runs;
        bool inLegend;
    };
    std::vector<PendingLine> m_pending;
    QTimer m_nextLines;
    bool m_drawnAfterLoad = false;
};
