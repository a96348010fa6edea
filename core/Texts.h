// Every text the program adds to the designed window, in Spanish like the
// designed ones, so that a translation touches this file alone. The designed
// captions and the database components' messages are not here: they are
// fixed where they are used. Threads: any.
#pragma once

#include <QString>
#include <QStringList>
#include <QTime>

namespace Texts {

// A time of day as the corner and the tabs' tooltips show it.
inline QString clockTime(const QTime &time) { return time.toString(QStringLiteral("HH:mm:ss")); }

// What the tab bar's corner says while a round trip runs.
inline QString connecting() { return QStringLiteral("Conectando…"); }
inline QString refreshing() { return QStringLiteral("Actualizando…"); }
inline QString disconnecting() { return QStringLiteral("Desconectando…"); }

// A failure on the worker that is not the database's: the round trip ends
// with it and the session is closed, since its state is unknown.
inline QString outOfMemory()
{
    return QStringLiteral("No hay memoria suficiente para terminar la operación; la sesión se ha cerrado");
}
inline QString unexpectedFailure(const QString &what)
{
    return QStringLiteral("Error inesperado: %1; la sesión se ha cerrado").arg(what);
}

// The refresh button and the auto-refresh interval.
inline QString refreshTip() { return QStringLiteral("Actualizar: vuelve a ejecutar las cuatro vistas (F5)"); }
inline QString intervalOff() { return QStringLiteral("No"); }
inline QString intervalSeconds(int seconds) { return QStringLiteral("%1 s").arg(seconds); }
inline QString intervalTip() { return QStringLiteral("Actualización automática: vuelve a ejecutar las vistas cada tantos segundos"); }
inline QString lastRefreshTip() { return QStringLiteral("Hora de la última actualización de las cuatro vistas"); }
// In the time's place when an auto-refresh fails: the ORA number, or a word
// when the failure has none; the whole text goes in the tooltip with when
// the next try comes (empty: none comes).
inline QString failureShortText(int oracleCode)
{
    return oracleCode > 0 ? QStringLiteral("ORA-%1").arg(oracleCode, 5, 10, QChar(u'0')) : QStringLiteral("Error");
}
inline QString unattendedFailureTip(const QString &message, const QString &retryTime)
{
    return retryTime.isEmpty()
               ? QStringLiteral("La actualización automática falló y se ha detenido:\n%1").arg(message)
               : QStringLiteral("La actualización automática falló; lo intenta de nuevo a las %1:\n%2").arg(retryTime, message);
}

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

// The session activity window.
inline QString activityTitle() { return QStringLiteral("Actividad de sesiones"); }
inline QString activityMenuEntry() { return QStringLiteral("Actividad de sesiones…"); }
inline QString refreshActivity() { return QStringLiteral("Actualizar"); }
inline QString refreshActivityTip() { return QStringLiteral("Vuelve a leer las sesiones (F5 actualiza también la ventana principal)"); }
inline QString hideBackground() { return QStringLiteral("Ocultar procesos de &fondo"); }
inline QString blockingOnly() { return QStringLiteral("Solo &bloqueos"); }
inline QString noBlocking() { return QStringLiteral("Ninguna sesión bloquea a otra."); }
inline QString noStatement() { return QStringLiteral("sin sentencia"); }
inline QString noSessionSelected() { return QStringLiteral("Seleccione una sesión para ver su sentencia."); }
inline QString readingStatement() { return QStringLiteral("Leyendo la sentencia…"); }
// The grid's last column: whom a session waits on, and how many wait on it.
inline QString blockingColumn() { return QStringLiteral("Bloqueo"); }
inline QString blockedBy(const QString &sid) { return QStringLiteral("Bloqueada por %1").arg(sid); }
// `blockedBy` is the session's own blockedBy() text, or null when it waits on nobody.
inline QString blockingMark(const QString &blockedBy, int direct, int total)
{
    QString blocks = QStringLiteral("bloquea a %1").arg(direct);
    if (total != direct)
        blocks += QStringLiteral(" (%1 en total)").arg(total);
    if (!blockedBy.isNull())
        return blockedBy + QStringLiteral("; ") + blocks;
    blocks[0] = blocks[0].toUpper();
    return blocks;
}
// The tree of "Solo bloqueos": one line per session.
inline QStringList blockingTreeTitles()
{
    return {QStringLiteral("SID"), QStringLiteral("Usuario"), QStringLiteral("Estado"), QStringLiteral("Evento"),
            QStringLiteral("SQL id"), QStringLiteral("Bloqueo")};
}
// A view the user may not read, and the grant that lets him.
inline QString viewNotReadable(const QString &view)
{
    return QStringLiteral("Este usuario no puede leer %1. Lo permite el rol SELECT_CATALOG_ROLE "
                          "(o el privilegio SELECT ANY DICTIONARY); pídaselo al administrador.").arg(view);
}

// The history file and the Tendencias window.
inline QString historyDamaged(const QString &path, const QString &aside)
{
    return QStringLiteral("El historial %1 estaba dañado: se ha apartado como %2 y se empieza uno nuevo.").arg(path, aside);
}
inline QString historyLocked(const QString &path)
{
    return QStringLiteral("El historial %1 está bloqueado por otro programa (¿otra instancia abierta?): "
                          "estas actualizaciones no se guardan en él.").arg(path);
}
// Why a packed series of the history file cannot be read.
inline QString historySeriesCut() { return QStringLiteral("una serie del historial termina a mitad de un valor"); }
inline QString historyNumberTooLong() { return QStringLiteral("una serie del historial tiene un número demasiado largo"); }
inline QString trendsModuleMissing(const QString &module, const QString &reason)
{
    return QStringLiteral("No se pudo cargar la ventana Tendencias (%1): %2").arg(module, reason);
}
inline QString missingFunction(const QString &name) { return QStringLiteral("falta la función %1").arg(name); }
inline QString historyNotWritten(const QString &path, const QString &reason)
{
    return QStringLiteral("No se puede escribir el historial %1: %2. El seguimiento continúa sin guardarlo.").arg(path, reason);
}

inline QString trendsTitle() { return QStringLiteral("Tendencias"); }
inline QString trendsMenuEntry() { return QStringLiteral("Tendencias…"); }
inline QStringList trendRanges() { return {QStringLiteral("24 h"), QStringLiteral("7 d"), QStringLiteral("30 d"), QStringLiteral("1 año")}; }
inline QStringList trendTitles()
{
    return {QStringLiteral("Tablespace"), QStringLiteral("Usado ahora (MB)"), QStringLiteral("Crecimiento (MB/día)"),
            QStringLiteral("Días hasta lleno"), QStringLiteral("Última muestra")};
}
inline QString notGrowing() { return QStringLiteral("—"); }
inline QString trendDatabase() { return QStringLiteral("Base de datos:"); }
inline QString trendRange() { return QStringLiteral("Intervalo:"); }
inline QString exportChart() { return QStringLiteral("Exportar gráfico…"); }
inline QString exportHistoryCsv() { return QStringLiteral("Exportar CSV…"); }
inline QString chartFileFilter() { return QStringLiteral("Imagen PNG (*.png);;Imagen SVG (*.svg)"); }
inline QString spaceChartTitle() { return QStringLiteral("Espacio (MB)"); }
inline QString sessionsChartTitle() { return QStringLiteral("Sesiones"); }
inline QString usedSeries(const QString &tablespace) { return QStringLiteral("%1 usado").arg(tablespace); }
inline QString allocatedSeries(const QString &tablespace) { return QStringLiteral("%1 asignado").arg(tablespace); }
inline QString maximumSeries(const QString &tablespace) { return QStringLiteral("%1 máximo").arg(tablespace); }
inline QString totalSessions() { return QStringLiteral("Total"); }
inline QString activeSessions() { return QStringLiteral("Activas"); }
inline QString noHistory()
{
    return QStringLiteral("Aún no hay historial: cada actualización de las vistas guarda una muestra.");
}
inline QString loadingHistory() { return QStringLiteral("Leyendo el historial…"); }
inline QString pointTip(const QString &series, const QString &value, const QString &time)
{
    return QStringLiteral("%1: %2\n%3").arg(series, value, time);
}

} // namespace Texts
