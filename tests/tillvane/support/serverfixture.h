#pragma once

#include "logcapture.h"
#include "loopbackserver.h"

#include <QByteArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

// The program's accepting path on 127.0.0.1 with the log captured.
class ServerFixture : public ::testing::Test, protected LoopbackServer
{
protected:
    static const QByteArray helloRequest;
    static const QByteArray keepAliveHello;

    void SetUp() override;

    // Waits until the manager has taken one more client, served at once or
    // waiting its turn: it stops the idle announcement for every client it takes.
    bool waitForAccept(int timeoutMs = 5000);
    // Waits until the manager has deleted one more finished connection, after
    // which it announces idle (as it does when setIdle switches idle on).
    bool waitForConnectionEnd(int timeoutMs = 5000);
    // Whether a new client is accepted and answered "hello world.".
    bool servesNextClient();

    static QByteArray bodyOf(const QByteArray& response);

    LogCapture log;
    int acceptedConnections = 0;
    int finishedConnections = 0;

private:
    std::unique_ptr<QSignalSpy> takenClients;
    std::unique_ptr<QSignalSpy> endedConnections;
};
