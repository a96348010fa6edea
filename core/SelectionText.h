// The selected cells of a grid as tab-separated text for the clipboard, the
// way spreadsheets read pasted text: a cell holding a tab, CR, LF or double
// quote is enclosed in double quotes with its quotes doubled.
// Threads: any; the rows come frozen.
#pragma once

#include "ShownRows.h"

#include <QList>
#include <QRect>
#include <QString>

// `blocks` are the selected cells as rectangles of shown rows (y) and columns
// (x). Every row holding a selected cell, in the order shown, one line each
// joined by '\n'; in it every column holding a selected cell, separated by
// tabs. A cell not selected or NULL is empty. The column titles come first
// only when `withTitles` is set ("Copiar con títulos"), whole rows or not.
QString selectionText(const ShownRows &rows, const QList<QRect> &blocks, bool withTitles);
