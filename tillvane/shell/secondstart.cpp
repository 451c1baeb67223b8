/*
 * Flushes the held messages to stderr; an empty refusal gives exit status 0, any other refusal
 * gives kAlreadyRunningExitCode.
 */
#include "secondstart.h"

#include "heldlogmessages.h"
#include "singleinstance.h"

#include <cstdio>

int endSecondStart(const SingleInstance& instance)
{
    sendHeldLogMessagesToStderr();
    const QString refusal = instance.refusal();
    if (refusal.isEmpty())
        return 0;
    std::fprintf(stderr, "tillvane: %s\n", refusal.toLocal8Bit().constData());
    return kAlreadyRunningExitCode;
}
