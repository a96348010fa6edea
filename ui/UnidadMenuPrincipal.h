// The program's only window: the connection panel, the page control with the
// four grids, and the two handlers. It owns the monitoring core, so closing
// the window (which deletes it) closes the views and ends the session. The
// panel's texts but the password come back from the last connected run.
#pragma once

#include "ConnectionToggle.h"
#include "DatabaseMonitor.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TformMenuPrincipal;
}

class TformMenuPrincipal : public QWidget, private ConnectionPanel
{
    Q_OBJECT

public:
    // Create with new: the window deletes itself when it is closed.
    explicit TformMenuPrincipal(QWidget *parent = nullptr);
    ~TformMenuPrincipal() override;

public slots:
    // The connect button's handler; a failure ends here, in the error box.
    void bConectarClick();
    // Makes the Tablespaces tab current.
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString userText() const override;
    QString passwordText() const override;
    QString databaseText() const override;
    QString hostText() const override;
    QString portText() const override;
    void setConnectButtonCaption(const QString &caption) override;
    void showLogonWarning(const QString &message) override;

    void restorePanelTexts();
    void rememberPanelTexts() const;

    std::unique_ptr<Ui::TformMenuPrincipal> ui;
    DatabaseMonitor m_monitor;
};
