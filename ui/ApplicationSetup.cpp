#include "ApplicationSetup.h"
#include "ProgramIdentity.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace {
// Liberation Sans and Arimo have Arial's metrics; narrowed to 96 % they take
// exactly the text widths the window was designed with in MS Sans Serif 8 pt.
constexpr int standInStretch = 96;
}

void setUpProgramIdentity()
{
    // The settings file is $XDG_CONFIG_HOME/torvelan/torvelan-dravik.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("torvelan"));
    QCoreApplication::setApplicationName(QStringLiteral("torvelan-dravik"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(programVersion));
}

void setUpApplication()
{
    setUpProgramIdentity();
    QApplication::setApplicationDisplayName(applicationTitle);
    // Lets a Wayland desktop match the window to the installed desktop entry.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(programId));

    // Left alone, fontconfig picks a much wider face for MS Sans Serif and
    // the labels are clipped.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    // Asking the font database, not a QFontInfo, loads no face before the
    // first paint needs one.
    QFont designed(QStringLiteral("MS Sans Serif"), 8);
    if (!QFontDatabase::hasFamily(designed.family()))
        designed.setStretch(standInStretch);
    QApplication::setFont(designed);
}
