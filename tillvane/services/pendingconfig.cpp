/*
 * A mutex-guarded optional slot: post overwrites it and takeInto empties it, so each posted value
 * is taken once.
 */
#include "pendingconfig.h"

#include <QMutexLocker>

void PendingConfig::post(const MisDllConfig& config)
{
    QMutexLocker lock(&m_mutex);
    m_config = config;
}

bool PendingConfig::takeInto(MisDllConfig& config)
{
    QMutexLocker lock(&m_mutex);
    if (!m_config)
        return false;
    config = *m_config;
    m_config.reset();
    return true;
}
