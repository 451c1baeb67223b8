#pragma once

#include "misdllconfig.h"

#include <QMutex>

#include <optional>

// Communication settings read on the window's thread for a payment service
// whose library lock a transaction may hold for minutes: the newest settings
// wait here, and whoever holds the lock next takes them before its call into
// the library. Saving therefore never waits for a transaction.
class PendingConfig
{
public:
    // Replaces whatever was waiting.
    void post(const MisDllConfig& config);
    // Moves the waiting settings into config; false when none were waiting.
    bool takeInto(MisDllConfig& config);

private:
    QMutex m_mutex; // held only to copy a value in or out
    std::optional<MisDllConfig> m_config;
};
