// torvelan-standin-server [--port N] [--faults TEXT] [--log FILE]
// A loopback Oracle Net server over the stand-in's sample database, for tests
// and the demo. Prints "LISTENING <port>" once it takes connections and runs
// until SIGTERM or SIGINT. Faults: NetFaults.h; events: EventLog.h.
#include "EventLog.h"
#include "Listener.h"
#include "NetFaults.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Options {
    int port = 0;
    std::string faults;
    std::string log;
};

std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char *value = argv[i + 1];
        if (name == "--port")
            options.port = std::atoi(value);
        else if (name == "--faults")
            options.faults = value;
        else if (name == "--log")
            options.log = value;
        else
            return std::nullopt;
    }
    if (argc % 2 == 0 || options.port < 0 || options.port > 65535)
        return std::nullopt;
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: %s [--port N] [--faults TEXT] [--log FILE]\n", argv[0]);
        return 2;
    }
    const char *environmentFaults = std::getenv("STANDIN_NET_FAULTS");
    const std::string faultText = std::string(environmentFaults ? environmentFaults : "") + ";" + options->faults;
    const std::optional<standin::NetFaults> faults = standin::parseNetFaults(faultText);
    if (!faults) {
        std::fprintf(stderr, "torvelan-standin-server: faults do not parse: %s\n", faultText.c_str());
        return 2;
    }

    // Signals are taken by sigwait below, never by the connection threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        standin::EventLog log(options->log);
        std::unique_ptr<standin::Listener> redirectTarget;
        if (faults->redirect)
            redirectTarget = std::make_unique<standin::Listener>(0, 0, *faults, log);
        standin::Listener listener(options->port, redirectTarget ? redirectTarget->port() : 0, *faults, log);
        std::printf("LISTENING %d\n", listener.port());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        listener.stop();
        if (redirectTarget)
            redirectTarget->stop();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "torvelan-standin-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
