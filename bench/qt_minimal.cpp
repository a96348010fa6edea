// The start-up baseline: a Qt Widgets program of one QLabel, built with the
// program's flags. bench/compare.sh startup counts it and the program to their
// first painted frame.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("Torvelan Dravik"));
    label.show();
    return application.exec();
}
