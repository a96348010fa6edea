// The texts the thin session writes itself (the server's own texts are shown
// as sent). Each starts with the Oracle code the client library reports for
// the same case, where there is one, so handling by code keeps working.
// Any thread: constants only.
#pragma once

namespace ThinTexts {

inline constexpr char hostNotFound[] = "ORA-12545: No se encuentra el servidor «%1»";
inline constexpr char noListener[] = "ORA-12541: No hay ningún listener en %1, puerto %2";
inline constexpr char connectTimedOut[] = "ORA-12170: El servidor %1, puerto %2, no respondió a tiempo a la conexión";
inline constexpr char listenerRefused[] = "ORA-%1: El listener de %2, puerto %3, rechazó la conexión: %4";
inline constexpr char tooManyRedirects[] = "ORA-12564: El listener redirigió la conexión demasiadas veces";
inline constexpr char encryptionDemanded[] =
    "ORA-12660: El servidor exige cifrado o integridad de red nativos, que la conexión sin cliente de Oracle "
    "no ofrece: conecte a través de la biblioteca cliente de Oracle";
inline constexpr char badPacket[] = "ORA-12592: Paquete de red erróneo del servidor (%1)";
inline constexpr char unsupportedVerifier[] =
    "ORA-28040: El servidor pide un tipo de verificador de contraseña (0x%1) que la conexión sin cliente de Oracle "
    "no admite";
inline constexpr char serverNotProven[] = "ORA-28041: El servidor no demostró conocer la contraseña";
inline constexpr char unsupportedColumnType[] =
    "La columna «%1» es de un tipo (%2) que la conexión sin cliente de Oracle no sabe mostrar";

} // namespace ThinTexts
