// Application-wide settings made once at start-up, before the window exists:
// the title every error box carries and the designed font (or its stand-in).
#pragma once

#include <QString>

inline const QString applicationTitle = QStringLiteral("Torvelan Dravik");

// Needs the QApplication; call before creating the main window.
void setUpApplication();
