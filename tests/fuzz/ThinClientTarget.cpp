// The fuzz target's entry point: the input's segments are served on loopback
// while the thin client runs the input's stage against them. A Failure or a
// WireError is the client refusing bad bytes as it should; anything else
// escaping, a sanitizer report, a crash or a hang is a finding.
// Built into the libFuzzer executable and into the replay test alike.
#include "DescriptorRun.h"
#include "FuzzInput.h"
#include "LoopbackResolver.h"
#include "ScriptedServer.h"
#include "ThinClientRun.h"

#include "Failure.h"
#include "WireError.h"

#include <QTemporaryDir>
#include <cstdlib>

namespace {

// Made once per process: the listener, the resolver routed to it, a
// tnsnames.ora directory with nothing in it, so that no input of the
// network stages reads a file, and the descriptor stage's own.
struct Setup
{
    QTemporaryDir tnsAdmin;
    QTemporaryDir descriptorAdmin;
    fuzz::ScriptedServer server;

    Setup()
    {
        ::setenv("TNS_ADMIN", tnsAdmin.path().toLocal8Bit().constData(), 1);
        ::unsetenv("ORACLE_HOME");
        fuzz::routeResolutionsTo(server.port());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Setup setup;
    const fuzz::FuzzInput input = fuzz::parseFuzzInput(data, size);
    if (input.stage == fuzz::Stage::Descriptor) {
        try {
            fuzz::runDescriptorStage(input, setup.descriptorAdmin.path());
        } catch (const Failure &) {
        }
        return 0;
    }
    setup.server.play(input.segments);
    try {
        fuzz::runStage(input, setup.server.port());
    } catch (const Failure &) {
    } catch (const thinwire::WireError &) {
    }
    setup.server.finish();
    return 0;
}
