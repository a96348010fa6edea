// The server's side of one O5LOGON exchange: phase one hands out the
// verifier's salt and the server's encrypted key part for the account's
// password; phase two recovers the password the client encrypted and
// proves to the client that the server knew it. Worker thread of the
// connection; keys are wiped when the object goes.
#pragma once

#include "ServerMessages.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class ServerLogon
{
public:
    // `password` is the account's, or a made-up one for an unknown user, so
    // that phase one looks the same for every name.
    ServerLogon(std::string_view password, bool verifier11g);
    ~ServerLogon();
    ServerLogon(const ServerLogon &) = delete;
    ServerLogon &operator=(const ServerLogon &) = delete;

    std::vector<ReturnValue> phaseOneValues() const;
    // The password the client sent, empty when its keys do not agree with ours.
    std::optional<std::string> passwordSent(const std::map<std::string, std::string> &values);
    // AUTH_SVR_RESPONSE; after a successful passwordSent() only.
    std::string serverResponse() const;

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
};

} // namespace standin
