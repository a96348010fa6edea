// For tests that reach the stand-in through the program's database layer:
// start the client library once, before the first test, and keep what
// ODPI-C holds for the whole process out of every later count.
#pragma once

#include "library/ClientLibrary.h"
#include "StandinCheck.h"

inline void startClientLibrary()
{
    ClientLibrary::context();
    standinKeepBaseline();
}
