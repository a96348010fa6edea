// Reads the client's first diagnostic record for a failed call; the texts the
// client writes end in a line feed, which the user need not see.
#include "OciStatus.h"

#include "DbLogging.h"
#include "Failure.h"
#include "OciLibrary.h"

#include <QByteArray>

namespace {

struct Diagnostic
{
    QString text;
    oci::sb4 code = 0;
};

QString statusName(oci::sword status)
{
    switch (status) {
    case oci::INVALID_HANDLE: return QStringLiteral("OCI_INVALID_HANDLE");
    case oci::ERROR: return QStringLiteral("OCI_ERROR");
    case oci::NEED_DATA: return QStringLiteral("OCI_NEED_DATA");
    case oci::NO_DATA: return QStringLiteral("OCI_NO_DATA");
    case oci::STILL_EXECUTING: return QStringLiteral("OCI_STILL_EXECUTING");
    default: return QStringLiteral("OCI status %1").arg(status);
    }
}

// Falls back to the status's name when the client keeps no record.
Diagnostic readDiagnostic(const OciLibrary &oci, oci::sword status, void *handle, oci::ub4 type)
{
    Diagnostic diagnostic;
    if (status != oci::INVALID_HANDLE && handle) {
        QByteArray buffer(oci::ERROR_MAXMSG_SIZE, '\0');
        auto *bytes = reinterpret_cast<oci::OraText *>(buffer.data());
        if (oci.OCIErrorGet(handle, 1, nullptr, &diagnostic.code, bytes, oci::ERROR_MAXMSG_SIZE, type) == oci::SUCCESS)
            diagnostic.text = QString::fromUtf8(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
    }
    while (!diagnostic.text.isEmpty() && diagnostic.text.back().isSpace())
        diagnostic.text.chop(1);
    if (diagnostic.text.isEmpty())
        diagnostic.text = statusName(status);
    return diagnostic;
}

} // namespace

void checkStatus(const OciLibrary &oci, oci::sword status, void *diagnostics, oci::ub4 diagnosticsType)
{
    if (status == oci::SUCCESS)
        return;
    const Diagnostic diagnostic = readDiagnostic(oci, status, diagnostics, diagnosticsType);
    if (status == oci::SUCCESS_WITH_INFO) {
        qCWarning(dbSql).noquote() << "client warning:" << diagnostic.text;
        return;
    }
    throw Failure(QStringLiteral("SQL Error: %1").arg(diagnostic.text).toStdString(), diagnostic.code);
}
