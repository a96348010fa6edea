// The texts both ways to the server give cells that do not arrive as text,
// so that a view reads the same through the client library and over Oracle
// Net. Threads: the worker's, which fills the column.
#pragma once

#include "ResultColumn.h"

// The shortest text that reads back as the same value, for a float of its
// own width rather than of its widening to double ("0.1", "1e+100").
void appendShortest(ResultColumn &column, double value);
void appendShortest(ResultColumn &column, float value);

// A DATE as "YYYY-MM-DD HH:MM:SS".
void appendDateTime(ResultColumn &column, int year, int month, int day, int hour, int minute, int second);
