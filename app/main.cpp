// Start-up: the application and its title, the main window, the message loop.
#include "ApplicationSetup.h"
#include "UnidadMenuPrincipal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    setUpApplication();
    // Deletes itself when closed, which ends the session before exec() returns.
    auto *formMenuPrincipal = new TformMenuPrincipal;
    formMenuPrincipal->show();
    return application.exec();
}
