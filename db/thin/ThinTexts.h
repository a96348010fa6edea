// Every message the thin path writes itself, in Spanish like the rest of the
// program (db/ cannot reach core/Texts.h). Each starts with the Oracle code the
// client library reports for the same case, where there is one, so handling by
// code works on both paths; a TNS failure starts with Oracle's own English
// text for its code, as the client library shows it, and our details follow
// after a dash. Threads: any.
#pragma once

#include <QString>
#include <QStringList>

namespace ThinTexts {

// "ORA-nnnnn: <Oracle's text> — <detail>" for the TNS codes the thin path
// reports while resolving and connecting; a code without a known text (a
// listener's own reason for a refusal) reads "ORA-nnnnn: <detail>".
inline QString tnsFailure(int code, const QString &detail)
{
    const char *text = nullptr;
    switch (code) {
    case 12154: text = "TNS:could not resolve the connect identifier specified"; break;
    case 12162: text = "TNS:net service name is incorrectly specified"; break;
    case 12170: text = "TNS:Connect timeout occurred"; break;
    case 12505: text = "TNS:listener does not currently know of SID given in connect descriptor"; break;
    case 12514: text = "TNS:listener does not currently know of service requested in connect descriptor"; break;
    case 12516: text = "TNS:listener could not find available handler with matching protocol stack"; break;
    case 12519: text = "TNS:no appropriate service handler found"; break;
    case 12520: text = "TNS:listener could not find available handler for requested type of server"; break;
    case 12521: text = "TNS:listener does not currently know of instance requested in connect descriptor"; break;
    case 12528: text = "TNS:listener: all appropriate instances are blocking new connections"; break;
    case 12533: text = "TNS:illegal ADDRESS parameters"; break;
    case 12538: text = "TNS:no such protocol adapter"; break;
    case 12541: text = "TNS:no listener"; break;
    case 12545: text = "Connect failed because target host or object does not exist"; break;
    case 12564: text = "TNS:connection refused"; break;
    case 12592: text = "TNS:bad packet"; break;
    case 12660: text = "Encryption or crypto-checksumming parameters incompatible"; break;
    default: break;
    }
    const QString number = QStringLiteral("ORA-%1: ").arg(code, 5, 10, QLatin1Char('0'));
    if (!text)
        return number + detail;
    return number + QLatin1String(text) + QStringLiteral(" — ") + detail;
}

// OpenSSL's libcrypto, which the logon's key exchange needs, cannot be
// loaded; `reason`: the loader's own words.
inline QString logonCryptoMissing(const QString &reason)
{
    return QStringLiteral("No se puede conectar sin el cliente de Oracle: falta libcrypto de OpenSSL (paquete "
                          "libssl3), con la que se cifra la contraseña: %1")
        .arg(reason);
}

// Resolving the database text into where to connect (ConnectTarget).
inline QString emptyConnectText()
{
    return tnsFailure(12162, QStringLiteral("el texto de la base de datos está vacío; sin el cliente de Oracle "
                                            "tiene que nombrar el servidor: host[:puerto][/servicio] o un alias "
                                            "de tnsnames.ora"));
}

// `searched`: each tnsnames.ora looked at, as tnsFileRead() or tnsFileMissing() words it.
inline QString aliasNotFound(const QString &alias, const QStringList &searched)
{
    if (searched.isEmpty())
        return tnsFailure(12154, QStringLiteral("«%1» no es una cadena Easy Connect (host[:puerto][/servicio]) "
                                                "y no hay tnsnames.ora donde buscarlo, porque ni TNS_ADMIN ni "
                                                "ORACLE_HOME están definidos")
                                     .arg(alias));
    return tnsFailure(12154, QStringLiteral("«%1» no es una cadena Easy Connect (host[:puerto][/servicio]) ni "
                                            "un alias de %2")
                                 .arg(alias, searched.join(QStringLiteral(", "))));
}
inline QString tnsFileRead(const QString &path) { return QStringLiteral("%1 (leído)").arg(path); }
inline QString tnsFileMissing(const QString &path) { return QStringLiteral("%1 (no existe)").arg(path); }
inline QString tnsFileUnreadable(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 (no se puede leer: %2)").arg(path, reason);
}
// A file that is there but was left unread on purpose; `reason`: one of the texts below.
inline QString tnsFileSkipped(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 (no se lee: %2)").arg(path, reason);
}
inline QString tnsIsDirectory() { return QStringLiteral("es un directorio, no un fichero"); }
inline QString tnsIsFifo() { return QStringLiteral("es una tubería con nombre (FIFO), no un fichero"); }
inline QString tnsIsSocket() { return QStringLiteral("es un socket, no un fichero"); }
inline QString tnsIsDevice() { return QStringLiteral("es un dispositivo, no un fichero"); }
inline QString tnsFileReplaced() { return QStringLiteral("otro fichero ocupó su lugar mientras se abría"); }
inline QString tnsFileTooLarge(qint64 bytes)
{
    return QStringLiteral("ocupa más de %1 MiB, el máximo para un fichero de nombres de servicio")
        .arg(bytes / (1024 * 1024));
}
// `chain`: the file that includes itself again, the files in between, and it once more.
inline QString tnsIncludeLoop(const QStringList &chain)
{
    return QStringLiteral("las IFILE forman un ciclo: %1").arg(chain.join(QStringLiteral(" → ")));
}
inline QString tnsIncludedTooDeep(int levels)
{
    return QStringLiteral("las IFILE lo anidan a más de %1 niveles").arg(levels);
}
inline QString tnsTooManyFiles(int files)
{
    return QStringLiteral("las IFILE ya han hecho leer %1 ficheros, el máximo").arg(files);
}

inline QString malformedConnectText(const QString &text, const QString &problem)
{
    return tnsFailure(12154, QStringLiteral("el identificador de conexión «%1» está mal formado: %2").arg(text, problem));
}
inline QString malformedAliasEntry(const QString &alias, const QString &file, const QString &problem)
{
    return tnsFailure(12154, QStringLiteral("la entrada «%1» de %2 está mal formada: %3").arg(alias, file, problem));
}

// What is wrong in a text that failed to parse: the first thing the reading stopped at.
inline QString expectedAt(const QString &expected, qsizetype position)
{
    return QStringLiteral("se esperaba %1 en la posición %2").arg(expected, QString::number(position + 1));
}
inline QString openParenthesis() { return QStringLiteral("«(»"); }
inline QString closeParenthesis() { return QStringLiteral("«)»"); }
inline QString equalsSign() { return QStringLiteral("«=»"); }
inline QString parameterName() { return QStringLiteral("un nombre de parámetro"); }
inline QString endOfText() { return QStringLiteral("el final del texto"); }
// What is wrong at a place in the text, not something missing there.
inline QString unclosedQuote(qsizetype position)
{
    return QStringLiteral("hay una comilla sin cerrar desde la posición %1").arg(position + 1);
}
inline QString nestedTooDeep(qsizetype position)
{
    return QStringLiteral("hay demasiados paréntesis anidados en la posición %1").arg(position + 1);
}
inline QString notADescription(const QString &name)
{
    return QStringLiteral("se esperaba (DESCRIPTION=…) y empieza por (%1=…)").arg(name);
}
inline QString badPort(const QString &port)
{
    return QStringLiteral("el puerto «%1» no es un número entre 1 y 65535").arg(port);
}
inline QString badHost(const QString &host) { return QStringLiteral("el host «%1» no es un nombre ni una dirección IP").arg(host); }
inline QString badName(const QString &what, const QString &value)
{
    return QStringLiteral("%1 «%2» tiene caracteres no admitidos").arg(what, value);
}
inline QString badServer(const QString &server)
{
    return QStringLiteral("SERVER=%1 no es DEDICATED, SHARED ni POOLED").arg(server);
}
inline QString badSwitch(const QString &name, const QString &value)
{
    return QStringLiteral("%1=%2 no es ON ni OFF").arg(name, value);
}
// `least`: 0 or 1 s; `mostSeconds`: the bound.
inline QString badDuration(const QString &name, const QString &value, int least, qint64 mostSeconds)
{
    return QStringLiteral("%1=%2 no es un tiempo entre %3 y %4 s (en segundos, o en milisegundos con «ms» detrás)")
        .arg(name, value)
        .arg(least)
        .arg(mostSeconds);
}
inline QString badCount(const QString &name, const QString &value, int most)
{
    return QStringLiteral("%1=%2 no es un número entero entre 0 y %3").arg(name, value).arg(most);
}
inline QString badEasyConnectParameter(const QString &pair)
{
    return QStringLiteral("el parámetro «%1» tras «?» no tiene la forma nombre=valor").arg(pair);
}
inline QString tooManyAddresses(qsizetype most)
{
    return QStringLiteral("un DESCRIPTION tiene más de %1 direcciones, el máximo").arg(most);
}
inline QString tooManyDescriptions(qsizetype most)
{
    return QStringLiteral("DESCRIPTION_LIST tiene más de %1 DESCRIPTION, el máximo").arg(most);
}
// `text`: as typed, or the alias.
inline QString unknownEasyConnectParameter(const QString &text, const QString &name)
{
    return tnsFailure(12154, QStringLiteral("«%1» lleva el parámetro de Easy Connect «%2», que el modo thin no "
                                            "conoce; admite connect_timeout, transport_connect_timeout, "
                                            "retry_count, retry_delay, expire_time, failover y load_balance")
                                 .arg(text, name));
}
inline QString tooManyAttempts(const QString &text, qsizetype attempts, qsizetype most)
{
    return tnsFailure(12154, QStringLiteral("«%1» pediría %2 intentos de conexión (direcciones por pasadas de "
                                            "RETRY_COUNT), más de los %3 que el modo thin hace como mucho")
                                 .arg(text)
                                 .arg(attempts)
                                 .arg(most));
}
// A value of sqlnet.ora that is not one; `problem`: as badDuration() or badCount() word it.
inline QString badSqlNetSetting(const QString &file, const QString &name, const QString &problem)
{
    return tnsFailure(12154, QStringLiteral("el parámetro %1 de %2 no es válido: %3").arg(name, file, problem));
}
inline QString serviceAndSid() { return QStringLiteral("CONNECT_DATA tiene SERVICE_NAME y SID a la vez"); }

inline QString noAddress()
{
    return tnsFailure(12533, QStringLiteral("el descriptor no tiene ninguna ADDRESS"));
}
inline QString badAddress(const QString &problem)
{
    return tnsFailure(12533, problem);
}
inline QString addressWithoutHost() { return QStringLiteral("una ADDRESS no tiene HOST"); }

inline QString tcpsNotSupported()
{
    return tnsFailure(12538, QStringLiteral("TCPS (tcps:// o PROTOCOL=TCPS) no está admitido en modo thin (TLS "
                                            "llegará más adelante); conecte a un puerto TCP o use la biblioteca "
                                            "cliente de Oracle"));
}
inline QString protocolNotSupported(const QString &protocol)
{
    return tnsFailure(12538, QStringLiteral("el protocolo %1 no está admitido en modo thin, que solo conecta por "
                                            "TCP; use la biblioteca cliente de Oracle para esta conexión")
                                 .arg(protocol));
}

// The session: connecting, logging on, reading rows.
inline QString hostNotFound(const QString &host)
{
    return tnsFailure(12545, QStringLiteral("no se encuentra el servidor «%1»").arg(host));
}
inline QString noListener(const QString &host, quint16 port)
{
    return tnsFailure(12541, QStringLiteral("no hay ningún listener en %1, puerto %2").arg(host).arg(port));
}
inline QString connectTimedOut(const QString &host, quint16 port)
{
    return tnsFailure(12170, QStringLiteral("el servidor %1, puerto %2, no respondió a tiempo a la conexión")
                                 .arg(host)
                                 .arg(port));
}
// `code`: the listener's (ERR=) or, without one, 12564 (TNS:connection refused).
inline QString listenerRefused(int code, const QString &host, quint16 port, const QString &reason)
{
    return tnsFailure(code, QStringLiteral("el listener de %1, puerto %2, rechazó la conexión: %3")
                                .arg(host)
                                .arg(port)
                                .arg(reason));
}
inline QString tooManyRedirects()
{
    return tnsFailure(12564, QStringLiteral("el listener redirigió la conexión demasiadas veces"));
}
inline QString tooManyResends()
{
    return tnsFailure(12564, QStringLiteral("el listener pidió repetir la conexión demasiadas veces"));
}
// A REDIRECT whose address is not one: the listener's fault, not the user's text.
inline QString badRedirect(const QString &host, quint16 port, const QString &address, const QString &problem)
{
    return tnsFailure(12592, QStringLiteral("el listener de %1, puerto %2, redirigió la conexión a una dirección "
                                            "mal formada, «%3»: %4")
                                 .arg(host)
                                 .arg(port)
                                 .arg(address, problem));
}
// The peer answered the CONNECT with bytes that are no Oracle Net packet (an
// SSH or HTTP server, say); `start`: the first bytes it sent, as printable text.
inline QString notAListener(const QString &host, quint16 port, const QString &start)
{
    return tnsFailure(12592, QStringLiteral("en %1, puerto %2, no responde un listener de Oracle: su respuesta "
                                            "empieza por «%3»; compruebe el servidor y el puerto")
                                 .arg(host)
                                 .arg(port)
                                 .arg(start));
}
// The call timeout struck: the call was broken off and the session stays
// open. The same code as the client library's, in words for a session
// without OCI.
inline QString callTimedOut(unsigned milliseconds)
{
    return QStringLiteral("ORA-03156: la llamada al servidor superó el tiempo límite de %1 ms y se interrumpió")
        .arg(milliseconds);
}
inline QString encryptionDemanded()
{
    return tnsFailure(12660, QStringLiteral("el servidor exige cifrado o integridad de red nativos, que el modo "
                                            "thin no ofrece; conecte a través de la biblioteca cliente de Oracle"));
}
inline QString badPacket(const QString &what)
{
    return tnsFailure(12592, QStringLiteral("paquete de red erróneo del servidor: %1").arg(what));
}
inline QString unsupportedVerifier(quint32 type)
{
    return QStringLiteral("ORA-28040: el servidor pide un verificador de contraseña (0x%1) que el modo thin no "
                          "admite; use la biblioteca cliente de Oracle")
        .arg(type, 0, 16);
}
inline QString serverNotProven()
{
    return QStringLiteral("ORA-28041: el servidor no demostró conocer la contraseña");
}
inline QString unsupportedColumnType(const QString &column, int type)
{
    return QStringLiteral("la columna «%1» es de un tipo (código %2) que el modo thin no sabe mostrar; use la "
                          "biblioteca cliente de Oracle para esta consulta")
        .arg(column)
        .arg(type);
}

inline QString unsupportedNationalCharacterSet(const QString &column, int characterSet)
{
    return QStringLiteral("la columna «%1» es de texto nacional en un juego de caracteres (código %2) que el modo "
                          "thin no sabe leer (solo AL16UTF16 y UTF8); use la biblioteca cliente de Oracle para esta "
                          "consulta")
        .arg(column)
        .arg(characterSet);
}

} // namespace ThinTexts
