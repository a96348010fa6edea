// The program's one error box: every failure that ends a handler is shown
// here, and nowhere else under ui/ opens a message box.
#pragma once

#include <QString>
#include <exception>

class QWidget;

// The message as the box shows it: a full stop is appended when the last
// character sorts after "." (so "abc" gains one, "x!" and "end." do not).
QString errorBoxText(const QString &message);

// A modal critical box titled with the application's display name, with one
// OK button; returns when the user closes it. GUI thread only.
void showErrorBox(const std::exception &failure, QWidget *parent = nullptr);
