#pragma once

// The fixture that the library's portable tests are written against, for their
// Windows build: the same private folders, over the library linked into the test.
#include "windowslibraryfixture.h"

#include <filesystem>

class LibraryFixture : public WindowsLibraryFixture
{
protected:
    void clearLogs() const
    {
        std::error_code ignored;
        std::filesystem::remove(file("dllLog" + today() + ".txt"), ignored);
    }
};
