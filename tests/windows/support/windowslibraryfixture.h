#pragma once

#include <gtest/gtest.h>

#include <string>

// A private settings and log folder for each test, set on the library, and an empty
// current folder, so that the library's fallback to it finds nothing.
class WindowsLibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string file(const std::string& name) const { return dir_ + "\\" + name; }
    std::string settingsPath() const { return file("zelkamissetting.json"); }
    void writeSettings(const std::string& json) const { writeFile(settingsPath(), json); }
    // Settings for the terminal-sim instance that the test runner started as name.
    void useSimulator(const char* name, const std::string& extra = "\"timeout\":2") const;
    // The day's log, as the library wrote it.
    std::string logs() const;
    bool logged(const std::string& text) const { return logs().find(text) != std::string::npos; }
    const std::string& dir() const { return dir_; }

    static std::string readFile(const std::string& path);
    static void writeFile(const std::string& path, const std::string& content);
    // The TCP port of the runner's terminal-sim instance name (0 when there is none).
    static int simulatorPort(const char* name);
    // Today's date as the log file name carries it, from the C library's local time.
    static std::string today();

private:
    std::string dir_;
    std::string workDir_;
    std::string previousWorkDir_;
};
