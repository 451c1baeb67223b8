/*
 * Checks that currentLocalTime returns the current instant with the offset of whatever zone TZ
 * names. Each loop pass switches TZ through a scoped guard. The guard saves TZ, sets the new zone
 * and calls tzset so the C library rereads it. Its destructor restores or unsets TZ and calls
 * tzset again, so each pass leaves the process zone as it found it.
 */
#include "logclock.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <ctime>
#include <utility>

namespace
{

// Switches the process's time zone for as long as it lives.
class TimeZone
{
public:
    explicit TimeZone(const char* zone)
        : m_previous(qgetenv("TZ"))
        , m_hadOne(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZone()
    {
        if (m_hadOne)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    const QByteArray m_previous;
    const bool m_hadOne;
};

TEST(LogClock, ReadsTheLocalWallClockOfTheZoneInForce)
{
    // POSIX TZ strings give the offset to add to local time to reach UTC, so "CST-8" is eight
    // hours ahead of UTC and "EST+5" five hours behind.
    for (const auto& [zone, offsetSeconds] :
        { std::pair { "UTC0", 0 }, std::pair { "CST-8", 8 * 3600 }, std::pair { "EST+5", -5 * 3600 } }) {
        SCOPED_TRACE(zone);
        const TimeZone inForce(zone);
        // The one-millisecond margins keep the ordering checks true when all three reads fall
        // within the same millisecond.
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        const QDateTime now = currentLocalTime();
        const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);

        EXPECT_LE(before, now);
        EXPECT_LE(now, after);
        EXPECT_EQ(now.offsetFromUtc(), offsetSeconds);
        // The date and time the log prints are those of the zone's clock.
        const QDateTime wallClock = now.toUTC().addSecs(offsetSeconds);
        EXPECT_EQ(now.date(), wallClock.date());
        EXPECT_EQ(now.time(), wallClock.time());
    }
}

} // namespace
