// How long and how often a connect tries, as a DESCRIPTION, an Easy Connect
// text's parameters or sqlnet.ora ask: RETRY_COUNT, RETRY_DELAY,
// CONNECT_TIMEOUT, TRANSPORT_CONNECT_TIMEOUT and EXPIRE_TIME, each bounded.
// Threads: any.
#pragma once

#include <QString>
#include <QStringView>
#include <chrono>
#include <optional>

struct ConnectTiming
{
    using Milliseconds = std::chrono::milliseconds;

    // Passes over the description's addresses after the first (0 to 16).
    std::optional<int> retryCount;
    // Between two passes (at most 60 s).
    std::optional<Milliseconds> retryDelay;
    // For one address: the TCP connect and the Oracle Net exchange up to the
    // ACCEPT (at most an hour).
    std::optional<Milliseconds> connectTimeout;
    // For one address's TCP connect alone (at most an hour).
    std::optional<Milliseconds> transportConnectTimeout;
    // Minutes idle before TCP keepalive probes start; 0: none (at most a day).
    std::optional<int> expireMinutes;

    // Takes each of `defaults` that this one does not set.
    void fillFrom(const ConnectTiming &defaults);

    // Sets the option `name` (RETRY_COUNT or retry_count alike) from
    // `value`: seconds, or milliseconds with "ms" after the number; a count;
    // minutes for EXPIRE_TIME. False when `name` is none of the five; true
    // otherwise, with `problem` set (in the words of ThinTexts) when the
    // value is not one or out of its bounds.
    bool set(QStringView name, const QString &value, QString *problem);
};
