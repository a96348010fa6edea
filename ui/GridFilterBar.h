// The filter line a grid shows along its bottom: the text to look for, how
// many rows hold it (or that they are being sorted or filtered), and a close
// button. Escape in the line, like the button, clears the text and hides the
// bar; the line claims Escape before the window's shortcuts see it.
// The window's thread only.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

class GridFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterBar(QWidget *parent = nullptr);

    // Shows the bar with the focus in its text, all of it selected.
    void showWithFocus();
    // Clears the text (emitting textChanged) and hides the bar.
    void clearAndHide();
    // The count, or `busy` instead while it is not empty.
    void showRowCount(int shown, int all, const QString &busy);

signals:
    void textChanged(const QString &text);
    // `hadFocus`: the line had the focus, which the grid may take back.
    void dismissed(bool hadFocus);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_text;
    QLabel *m_count;
};
