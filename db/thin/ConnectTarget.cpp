/*
 * Resolves the connection panel's text into a ConnectTarget and plans the connection attempts.
 * resolveConnectTarget reads sqlnet.ora, parses the text, fills each description's timing from
 * sqlnet.ora and rejects targets whose attempt bound exceeds mostAttempts. attempts() then orders
 * descriptions and addresses under LOAD_BALANCE, FAILOVER and SOURCE_ROUTE. descriptorFor writes
 * the descriptor each CONNECT carries, adding the CID from the stored identity.
 */
#include "ConnectTarget.h"

#include "ConnectTextReader.h"
#include "Failure.h"
#include "SqlNetFile.h"
#include "ThinFailure.h"
#include "ThinTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <pwd.h>
#include <unistd.h>

namespace {

// The CID is information for the listener's log; other characters become '_'.
const QRegularExpression cidUnsafe(QStringLiteral("[^A-Za-z0-9._@+/-]"));

// `node`'s addresses in the order to try, appended to `order`.
void addressOrder(const AddressNode &node, QRandomGenerator &random, QList<ListenerAddress> &order)
{
    // A node holding an address is a leaf; its children are not read.
    if (node.address) {
        order.append(*node.address);
        return;
    }
    QList<const AddressNode *> children;
    for (const AddressNode &child : node.children)
        children.append(&child);
    if (node.loadBalance)
        std::shuffle(children.begin(), children.end(), random);
    // The cut comes after the shuffle, so without FAILOVER a random child is the only one kept
    // under LOAD_BALANCE.
    if (!node.failover && !children.isEmpty())
        children.resize(1);
    for (const AddressNode *child : children)
        addressOrder(*child, random, order);
}

// Most attempts the target can make, whatever the shuffles pick: every
// address of every description in every pass.
qsizetype attemptBound(const ConnectTarget &target)
{
    qsizetype bound = 0;
    for (const ConnectDescription &description : target.descriptions) {
        const qsizetype addresses = description.sourceRoute ? 1 : description.addresses.addressCount();
        // Three addresses with RETRY_COUNT 2 give 3 × 3 = 9 attempts.
        bound += addresses * (1 + description.timing.retryCount.value_or(0));
    }
    return bound;
}

QString cidValue(QString value)
{
    return value.replace(cidUnsafe, QStringLiteral("_"));
}

QString operatingSystemUser()
{
    // Falls back to $USER when the effective uid has no passwd entry.
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

qsizetype AddressNode::addressCount() const
{
    qsizetype count = address ? 1 : 0;
    for (const AddressNode &child : children)
        count += child.addressCount();
    return count;
}

const ListenerAddress &AddressNode::firstAddress() const
{
    // Follows the first child at each depth; a node with no address and no children is out of this
    // method's range.
    return address ? *address : children.front().firstAddress();
}

ConnectEnvironment ConnectEnvironment::current()
{
    return ConnectEnvironment{qEnvironmentVariable("TNS_ADMIN"), qEnvironmentVariable("ORACLE_HOME"),
                              QCoreApplication::applicationName(), QSysInfo::machineHostName(),
                              operatingSystemUser()};
}

QList<ConnectTarget::Attempt> ConnectTarget::attempts(QRandomGenerator &random) const
{
    QList<qsizetype> order;
    for (qsizetype index = 0; index < descriptions.size(); ++index)
        order.append(index);
    if (loadBalance)
        std::shuffle(order.begin(), order.end(), random);
    // Without FAILOVER only the first description in the possibly shuffled order is tried.
    if (!failover)
        order.resize(1);
    QList<Attempt> made;
    for (const qsizetype index : order) {
        const ConnectDescription &description = descriptions[index];
        QList<ListenerAddress> addresses;
        if (description.sourceRoute)
            addresses.append(description.addresses.firstAddress());
        else
            addressOrder(description.addresses, random, addresses);
        // The address order is drawn once per description, and each pass repeats it.
        const int passes = 1 + description.timing.retryCount.value_or(0);
        for (int pass = 0; pass < passes; ++pass) {
            for (const ListenerAddress &address : addresses) {
                // Attempts past mostAttempts are dropped; resolution has already checked the
                // bound, so this only guards the list size.
                if (made.size() < mostAttempts)
                    made.append(Attempt{index, address, pass});
            }
        }
    }
    return made;
}

const ListenerAddress &ConnectTarget::firstAddress() const
{
    return descriptions.front().addresses.firstAddress();
}

QByteArray ConnectTarget::descriptorFor(const ConnectDescription &description, const ListenerAddress &address) const
{
    NameValue cid{QStringLiteral("CID"), {}, {}};
    cid.children = {NameValue{QStringLiteral("PROGRAM"), cidValue(program), {}},
                    NameValue{QStringLiteral("HOST"), cidValue(machine), {}},
                    NameValue{QStringLiteral("USER"), cidValue(osUser), {}}};
    if (description.sourceRoute) {
        // Edits a copy, so the stored description stays as written for later attempts.
        NameValue routed = *description.sourceRoute;
        auto data = std::find_if(routed.children.begin(), routed.children.end(),
                                 [](const NameValue &child) { return child.isNamed(u"CONNECT_DATA"); });
        if (data == routed.children.end())
            data = routed.children.insert(routed.children.end(), NameValue{QStringLiteral("CONNECT_DATA"), {}, {}});
        data->value.clear();
        // Drops any CID written in the text, so the descriptor carries only this client's.
        data->children.removeIf([](const NameValue &child) { return child.isNamed(u"CID"); });
        data->children.append(cid);
        return writeNameValue(routed).toUtf8();
    }
    NameValue data{QStringLiteral("CONNECT_DATA"), {}, {}};
    // SID is written when set, otherwise SERVICE_NAME, even when it is empty.
    if (description.sid.isEmpty())
        data.children.append(NameValue{QStringLiteral("SERVICE_NAME"), description.serviceName, {}});
    else
        data.children.append(NameValue{QStringLiteral("SID"), description.sid, {}});
    if (!description.server.isEmpty())
        data.children.append(NameValue{QStringLiteral("SERVER"), description.server, {}});
    if (!description.instanceName.isEmpty())
        data.children.append(NameValue{QStringLiteral("INSTANCE_NAME"), description.instanceName, {}});
    data.children.append(cid);
    NameValue written{QStringLiteral("ADDRESS"), {}, {}};
    written.children = {NameValue{QStringLiteral("PROTOCOL"), QStringLiteral("tcp"), {}},
                        NameValue{QStringLiteral("HOST"), address.host, {}},
                        NameValue{QStringLiteral("PORT"), QString::number(address.port), {}}};
    NameValue root{QStringLiteral("DESCRIPTION"), {}, {written, data}};
    return writeNameValue(root).toUtf8();
}

ConnectTarget resolveConnectTarget(const QString &text, const ConnectEnvironment &environment)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw thinFailure(ThinTexts::emptyConnectText());
    QStringList sqlNetFiles;
    // $TNS_ADMIN's sqlnet.ora is listed before $ORACLE_HOME's; an unset variable adds no file.
    if (!environment.tnsAdmin.isEmpty())
        sqlNetFiles.append(QDir(environment.tnsAdmin).filePath(QStringLiteral("sqlnet.ora")));
    if (!environment.oracleHome.isEmpty())
        sqlNetFiles.append(QDir(environment.oracleHome).filePath(QStringLiteral("network/admin/sqlnet.ora")));
    const SqlNetSettings settings = readSqlNetSettings(sqlNetFiles);
    ConnectTarget target = readConnectText(trimmed, environment, settings);
    for (ConnectDescription &description : target.descriptions)
        description.timing.fillFrom(settings.timing);
    // Checked on the bound over every address, not on a shuffled plan, so every random order fits
    // within mostAttempts.
    if (attemptBound(target) > ConnectTarget::mostAttempts)
        throw thinFailure(ThinTexts::tooManyAttempts(trimmed, attemptBound(target), ConnectTarget::mostAttempts));
    target.program = environment.program;
    target.machine = environment.machine;
    target.osUser = environment.osUser;
    return target;
}
