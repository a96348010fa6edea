// Application-wide settings made once at start-up, before the window exists:
// the program's names (for QSettings, the command line and the desktop), the
// title every error box carries, the designed font (or its stand-in) and
// Qt's own texts (menus, file dialog) in Spanish.
#pragma once

#include <QString>

inline const QString applicationTitle = QStringLiteral("Torvelan Dravik");

// Needs no application object, so the command line can be read before one
// exists (and without a display).
void setUpProgramIdentity();

// Needs the QApplication; call before creating the main window. Includes
// setUpProgramIdentity().
void setUpApplication();
