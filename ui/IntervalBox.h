// The auto-refresh interval: a combo box drawn here as a plain narrow field
// with a painted down arrow. The style's face and arrow button are wider than
// the tab bar's corner can spare, and its arrow is an image decoded at the
// first paint, before the window can show. GUI thread only.
#pragma once

#include <QComboBox>

class IntervalBox : public QComboBox
{
    Q_OBJECT

public:
    explicit IntervalBox(QWidget *parent = nullptr);

    // The widest item's text, the margins and the arrow: the same whichever
    // item is current. Measured once, so add the items before the first show.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    mutable QSize m_sizeHint;
};
