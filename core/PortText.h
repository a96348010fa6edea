// Conversion of the port text typed in the connection panel.
#pragma once

#include <QString>

// An optionally signed run of decimal digits in the signed 32-bit range, after
// leading spaces. Throws Failure("'<text>' no es un valor entero válido")
// for anything else.
int portFromText(const QString &text);
