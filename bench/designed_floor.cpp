// The start-up floor: the designed window as plain Qt builds it from the
// program's own stored description, its grids plain QTableView, with the
// program's application and font set-up and nothing else. bench/compare.sh
// startup counts it and the program to their first painted frame.
#include "ApplicationSetup.h"
#include "ui_designed_floor.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    setUpApplication();
    QWidget window;
    Ui::DesignedFloor form;
    form.setupUi(&window);
    window.show();
    return application.exec();
}
