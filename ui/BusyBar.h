// A thin bar with a block sliding to and fro while it is shown: work goes
// on, its end unknown. Ten steps a second are enough to see motion; a style's
// animated progress bar repaints sixty times a second at several times the
// cost a frame. GUI thread only.
#pragma once

#include <QTimer>
#include <QWidget>

class BusyBar : public QWidget
{
    Q_OBJECT

public:
    explicit BusyBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void step();

    QTimer m_timer;
    int m_step = 0;
};
