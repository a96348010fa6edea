// The program's message boxes: every failure that ends a handler is shown
// in the error box, and nowhere else under ui/ opens a message box.
#pragma once

#include <QStringList>
#include <exception>

class QFont;
class QWidget;

// The message as the box shows it: a full stop is appended when the last
// character sorts after "." (so "abc" gains one, "x!" and "end." do not); a
// NUL shows as "␀"; a run of more than 160 characters without a blank keeps
// its first and last 80 around an ellipsis, so the box fits on a screen.
QString errorBoxText(const QString &message);

// The lines a label wrapping at word boundaries lays `text` out in at
// `width` pixels with `font`, each with its trailing blanks and the last of a
// paragraph with its line feed.
QStringList wrappedLines(const QString &text, const QFont &font, int width);

// A modal critical box titled with the application's display name, showing
// the failure's whole message as plain text (wrapped only at blanks, where the
// screen allows), with one OK button; returns when the user closes it, or
// when its parent is deleted meanwhile. GUI thread only.
void showErrorBox(const std::exception &failure, QWidget *parent = nullptr);

// A modal warning box (not an error) with the application's display name as
// its title, the message as plain text and one OK button. GUI thread only.
void showWarningBox(const QString &message, QWidget *parent = nullptr);
