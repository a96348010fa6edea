// The selected cells of a view as tab-separated text, for the clipboard.
#pragma once

#include <QString>

class QItemSelectionModel;

// Every row holding a selected cell, in the model's order, one line each
// joined by '\n'; in it every column holding a selected cell, separated by
// tabs. A cell not selected or NULL is empty. The column titles come first
// when `withTitles` is set or every selected row is selected whole.
QString selectionText(const QItemSelectionModel &selection, bool withTitles);
