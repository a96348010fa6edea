// Every text the program adds to the designed window, in Spanish like the
// designed ones, so that a translation touches this file alone. The designed
// captions and the database components' messages are not here: they are
// fixed where they are used. Any thread.
#pragma once

#include <QString>
#include <QTime>

namespace Texts {

// A time of day as the corner and the tabs' tooltips show it.
inline QString clockTime(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }

// What the tab bar's corner says while a round trip runs.
inline QString connecting() { return QStringLiteral("Conectando…"); }
inline QString refreshing() { return QStringLiteral("Actualizando…"); }
inline QString disconnecting() { return QStringLiteral("Desconectando…"); }

// The refresh button and the auto-refresh interval.
inline QString refreshTip() { return QStringLiteral("Actualizar: vuelve a ejecutar las cuatro vistas (F5)"); }
inline QString intervalOff() { return QStringLiteral("No"); }
inline QString intervalSeconds(int seconds) { return QStringLiteral("%1 s").arg(seconds); }
inline QString intervalTip() { return QStringLiteral("Actualización automática: vuelve a ejecutar las vistas cada tantos segundos"); }
inline QString lastRefreshTip() { return QStringLiteral("Hora de la última actualización de las cuatro vistas"); }

// The tooltip of a tab whose view the last refresh did not fill (hh:mm:ss).
inline QString staleTabTip(const QString &rowsTime)
{
    return QStringLiteral("Filas de las %1: la última actualización falló antes de llegar a esta vista").arg(rowsTime);
}
inline QString failedTabTip(const QString &failureTime)
{
    return QStringLiteral("La actualización de las %1 falló en esta vista").arg(failureTime);
}

// The grids' filter line.
inline QString filterPlaceholder() { return QStringLiteral("Filtrar filas"); }
inline QString filterCount(int shown, int all) { return QStringLiteral("%1 de %2 filas").arg(shown).arg(all); }
inline QString closeFilterTip() { return QStringLiteral("Cerrar el filtro y mostrar todas las filas (Esc)"); }
// What the filter line's count says while the rows are being put in order or filtered.
inline QString sortingRows() { return QStringLiteral("Ordenando…"); }
inline QString filteringRows() { return QStringLiteral("Filtrando…"); }

// The grids' context menu and the CSV file dialog.
inline QString copy() { return QStringLiteral("Copiar"); }
inline QString copyWithTitles() { return QStringLiteral("Copiar con títulos"); }
inline QString saveAsCsv() { return QStringLiteral("Guardar como CSV…"); }
inline QString saveAsCsvTitle() { return QStringLiteral("Guardar como CSV"); }
inline QString csvFileFilter() { return QStringLiteral("Ficheros CSV (*.csv);;Todos los ficheros (*)"); }
inline QString cannotSave(const QString &path, const QString &reason)
{
    return QStringLiteral("No se puede guardar %1: %2").arg(path, reason);
}

// The path to the server: the menu of the tab bar's corner chooses it; the
// tooltips of the corner's time and refresh button name the one the session
// uses.
inline QString clientPathMenuTitle() { return QStringLiteral("Conectar a través de"); }
inline QString libraryPathChoice() { return QStringLiteral("La biblioteca cliente de Oracle (OCI)"); }
inline QString thinPathChoice() { return QStringLiteral("Modo thin: Oracle Net por TCP, sin cliente de Oracle"); }
inline QString libraryPathTip() { return QStringLiteral("Sesión abierta con la biblioteca cliente de Oracle (OCI)"); }
inline QString thinPathTip() { return QStringLiteral("Sesión abierta en modo thin: Oracle Net por TCP, sin cliente de Oracle"); }
inline QString clientPathMenuTip()
{
    return QStringLiteral("Clic derecho: conectar con la biblioteca cliente de Oracle o en modo thin");
}
} // namespace Texts
