// Conversion of the port text typed in the connection panel. Threads: any.
#pragma once

#include <QString>

// An optionally signed run of decimal digits in the signed 32-bit range, after
// leading spaces. Throws Failure("'<text>' no es un valor entero válido")
// for anything else, a lone surrogate of the text shown as U+FFFD.
int portFromText(const QString &text);
