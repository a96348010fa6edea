/*
 * Writes the first two input segments as tnsnames.ora and sqlnet.ora in the given directory, then
 * resolves the third segment as the typed database text against that directory. Every attempt that
 * the target yields, in an order fixed by seed 1, is turned into a connect descriptor, and the
 * first address is read. The results are dropped, so only what resolving and building throw
 * matters.
 */
#include "DescriptorRun.h"

#include "thin/ConnectTarget.h"

#include <QDir>
#include <QFile>

namespace fuzz {
namespace {

// The file holds the segment, or is absent when the input has none.
void place(const QDir &directory, const QString &name, const FuzzInput &input, std::size_t segment)
{
    QFile file(directory.filePath(name));
    // Removing the file when its segment is absent keeps one left by an earlier input from being
    // read.
    if (segment >= input.segments.size()) {
        file.remove();
        return;
    }
    const Segment &text = input.segments[segment];
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char *>(text.data()), qint64(text.size()));
}

} // namespace

void runDescriptorStage(const FuzzInput &input, const QString &directory)
{
    const QDir admin(directory);
    place(admin, QStringLiteral("tnsnames.ora"), input, 0);
    place(admin, QStringLiteral("sqlnet.ora"), input, 1);
    // A missing third segment is read as empty text.
    const Segment typed = input.segments.size() > 2 ? input.segments[2] : Segment();

    ConnectEnvironment environment;
    environment.tnsAdmin = directory;
    environment.program = QStringLiteral("fuzz");
    environment.machine = QStringLiteral("fuzzhost");
    environment.osUser = QStringLiteral("fuzz");
    const ConnectTarget target = resolveConnectTarget(
        QString::fromUtf8(reinterpret_cast<const char *>(typed.data()), qsizetype(typed.size())), environment);
    // A fixed seed: the same input takes the same order on every run.
    QRandomGenerator random(1);
    for (const ConnectTarget::Attempt &attempt : target.attempts(random))
        target.descriptorFor(target.descriptions.at(attempt.description), attempt.address);
    target.firstAddress();
}

} // namespace fuzz
