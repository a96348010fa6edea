#include "LoopbackResolver.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <netdb.h>
#include <netinet/in.h>

namespace {

std::atomic<std::uint16_t> routedPort{0};
std::atomic<std::uint16_t> requestedPort{0};

// 127.0.0.1 at the routed port, in one malloc'd block with its address, as
// the C library's freeaddrinfo() frees an answer: free(canonical name), free(block).
addrinfo *loopbackAnswer(const char *service)
{
    struct Answer
    {
        addrinfo info;
        sockaddr_in address;
    };
    requestedPort = service ? std::uint16_t(std::strtoul(service, nullptr, 10)) : 0;
    auto *answer = static_cast<Answer *>(std::calloc(1, sizeof(Answer)));
    if (!answer)
        return nullptr;
    answer->address.sin_family = AF_INET;
    answer->address.sin_port = htons(routedPort);
    answer->address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    answer->info.ai_family = AF_INET;
    answer->info.ai_socktype = SOCK_STREAM;
    answer->info.ai_protocol = IPPROTO_TCP;
    answer->info.ai_addrlen = sizeof answer->address;
    answer->info.ai_addr = reinterpret_cast<sockaddr *>(&answer->address);
    return &answer->info;
}

} // namespace

namespace fuzz {

void routeResolutionsTo(std::uint16_t port)
{
    routedPort = port;
}

std::uint16_t lastRequestedPort()
{
    return requestedPort;
}

} // namespace fuzz

extern "C" int getaddrinfo(const char *, const char *service, const addrinfo *, addrinfo **result)
{
    if (routedPort == 0 || !result || !(*result = loopbackAnswer(service)))
        return EAI_FAIL;
    return 0;
}

// The lookup is done at once; gai_error() then reads the request's status,
// which glibc keeps in the request itself.
extern "C" int getaddrinfo_a(int, gaicb *list[], int count, sigevent *)
{
    for (int i = 0; i < count; ++i) {
        if (!list[i])
            continue;
        list[i]->ar_result = routedPort == 0 ? nullptr : loopbackAnswer(list[i]->ar_service);
        list[i]->__return = list[i]->ar_result ? 0 : EAI_FAIL;
    }
    return 0;
}
