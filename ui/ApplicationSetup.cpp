#include "ApplicationSetup.h"
#include "ProgramIdentity.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Liberation Sans and Arimo have Arial's metrics; narrowed to 96 % they take
// exactly the text widths the window was designed with in MS Sans Serif 8 pt.
constexpr int standInStretch = 96;

// The texts Qt itself puts in the window (the text boxes' context menus, the
// file dialog, its question before replacing a file) in the window's
// Spanish, whatever the desktop's language; only the texts, not the number
// or date formats. Without Debian's qt6-translations-l10n they stay English.
void loadQtSpanish()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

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
    loadQtSpanish();
}
