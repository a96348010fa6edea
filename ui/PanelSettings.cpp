/*
 * Reads and writes four connection texts and the client path through a default-constructed
 * QSettings under fixed connection keys. Loading the texts is all or nothing: a read error, or any
 * one key missing or not stored as text, yields nothing. The path is stored as one of two words,
 * and anything but the thin word, a missing key included, loads as the library.
 */
#include "PanelSettings.h"

#include <QSettings>
#include <QVariant>

namespace {

const QString userKey = QStringLiteral("connection/user");
const QString serverKey = QStringLiteral("connection/server");
const QString portKey = QStringLiteral("connection/port");
const QString databaseKey = QStringLiteral("connection/database");
const QString clientPathKey = QStringLiteral("connection/path");
const QString thinValue = QStringLiteral("thin");
const QString libraryValue = QStringLiteral("library");

// A value QSettings read as anything but text (a list, a byte array, a
// damaged variant) means the file was not written by savePanelTexts().
std::optional<QString> storedText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    // A missing key gives an invalid QVariant, whose type is not QString, so an absent key and a
    // malformed value are treated alike.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<PanelTexts> loadPanelTexts()
{
    const QSettings settings;
    // Checked first, so a file QSettings could not read gives nothing instead of partial texts.
    if (settings.status() != QSettings::NoError)
        return std::nullopt;
    const std::optional<QString> user = storedText(settings, userKey);
    const std::optional<QString> server = storedText(settings, serverKey);
    const std::optional<QString> port = storedText(settings, portKey);
    const std::optional<QString> database = storedText(settings, databaseKey);
    if (!user || !server || !port || !database)
        return std::nullopt;
    return PanelTexts{*user, *server, *port, *database};
}

void savePanelTexts(const PanelTexts &texts)
{
    QSettings settings;
    settings.setValue(userKey, texts.user);
    settings.setValue(serverKey, texts.server);
    settings.setValue(portKey, texts.port);
    settings.setValue(databaseKey, texts.database);
}

ClientPath loadClientPath()
{
    const QSettings settings;
    const std::optional<QString> path = storedText(settings, clientPathKey);
    // An empty optional never equals thinValue, so a missing or non-text value falls to Library.
    return path == thinValue ? ClientPath::Thin : ClientPath::Library;
}

void saveClientPath(ClientPath path)
{
    QSettings settings;
    settings.setValue(clientPathKey, path == ClientPath::Thin ? thinValue : libraryValue);
}
