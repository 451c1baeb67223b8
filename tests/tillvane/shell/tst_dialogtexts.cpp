// Texts the settings window derives from settings and from the system.
#include "comportitem.h"
#include "serviceaddress.h"

#include <gtest/gtest.h>

TEST(ServiceAddress, NamesTheTransactionPathWithThePortUnlessItIs80)
{
    // Port 80 is the HTTP default, so it is left out of the URL; 8080 is not the default and keeps
    // its port.
    EXPECT_EQ(serviceAddress(8888), "http://127.0.0.1:8888/kovra/v2/dotrans/");
    EXPECT_EQ(serviceAddress(80), "http://127.0.0.1/kovra/v2/dotrans/");
    EXPECT_EQ(serviceAddress(8080), "http://127.0.0.1:8080/kovra/v2/dotrans/");
}

TEST(ComPortItem, ShowsTheNameWithTheDescription)
{
    EXPECT_EQ(comPortItemText({ "ttyUSB0", "FT232R USB UART", "/dev/ttyUSB0" }), "ttyUSB0 (FT232R USB UART)");
    // An empty description gives the bare name, with no empty parentheses.
    EXPECT_EQ(comPortItemText({ "ttyS0", "", "/dev/ttyS0" }), "ttyS0");
}

TEST(ComPortItem, ANumberStandsForThePortTheLibraryOpensForIt)
{
    const QList<SerialPortEntry> ports = { { "ttyS0", "", "/dev/ttyS0" }, { "ttyACM0", "", "/dev/ttyACM0" },
        { "ttyUSB0", "", "/dev/ttyUSB0" }, { "ttyS1", "", "/dev/ttyS1" }, { "ttyACM1", "", "/dev/ttyACM1" },
        { "COM3", "", "COM3" } };
    // For number 0, ttyUSB0 at index 2 wins over ttyACM0 at 1 and ttyS0 at 0. For number 1 there
    // is no ttyUSB1, so ttyACM1 at index 4 wins over ttyS1 at 3. Number 9 matches nothing, which
    // gives -1.
    EXPECT_EQ(comPortIndexForNumber(ports, 0), 2) << "USB before ACM before built-in";
    EXPECT_EQ(comPortIndexForNumber(ports, 1), 4);
    EXPECT_EQ(comPortIndexForNumber(ports, 3), 5) << "other names by their number";
    EXPECT_EQ(comPortIndexForNumber(ports, 9), -1);
}

TEST(ComPortItem, IsTheFirstRunOfDigitsOrZero)
{
    const struct {
        const char* portName;
        const char* item;
    } cases[] = {
        { "COM3", "3" },
        { "COM12", "12" },
        { "ttyUSB0", "0" },
        { "ttyS1", "1" },
        { "rfcomm", "0" },
        { "", "0" },
        { "tty2x5", "2" },
    };
    // Only the first run of digits counts, so "tty2x5" gives "2"; a name with no digits gives "0".
    for (const auto& c : cases)
        EXPECT_EQ(comPortItem(QString::fromLatin1(c.portName)), QString::fromLatin1(c.item)) << c.portName;
}
