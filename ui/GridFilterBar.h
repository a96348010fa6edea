// The filter line a grid shows along its bottom: the text to look for and
// how many rows hold it. Escape clears the text and hides the bar.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

class GridFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterBar(QWidget *parent = nullptr);

    // Shows the bar with the focus in its text.
    void showWithFocus();
    // Clears the text (emitting textChanged) and hides the bar.
    void clearAndHide();
    void showRowCount(int shown, int all);

signals:
    void textChanged(const QString &text);
    void dismissed();

private:
    QLineEdit *m_text;
    QLabel *m_count;
};
