/*
 * Gives each test two fresh temporary folders: one is set on the library for settings and the log,
 * the other becomes the current folder. TearDown returns to the previous current folder and
 * deletes both folders. The helpers read and write whole files, write settings that point at a
 * terminal-sim port taken from the environment, and find the day's log by the local date.
 */
#include "windowslibraryfixture.h"

#include "zelkamisdll.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace
{

std::string makeTempDir(const char* kind)
{
    std::random_device random;
    std::error_code error;
    // Up to 100 random names are tried; create_directory returns false for a name that already
    // exists, so a collision just tries again. If every attempt fails, an empty string is
    // returned.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path dir = std::filesystem::temp_directory_path()
            / (std::string("zelkamis-") + kind + "-" + std::to_string(random()));
        if (std::filesystem::create_directory(dir, error))
            return dir.string();
    }
    ADD_FAILURE() << "no temporary folder: " << error.message();
    return {};
}

} // namespace

void WindowsLibraryFixture::SetUp()
{
    dir_ = makeTempDir("test");
    workDir_ = makeTempDir("work");
    previousWorkDir_ = std::filesystem::current_path().string();
    std::filesystem::current_path(workDir_);
    setPath(dir_.c_str());
    setLogPath(dir_.c_str());
}

void WindowsLibraryFixture::TearDown()
{
    // The current folder is restored first, because Windows does not remove a folder that is some
    // process's current directory.
    std::filesystem::current_path(previousWorkDir_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    std::filesystem::remove_all(workDir_, ignored);
}

void WindowsLibraryFixture::useSimulator(const char* name, const std::string& extra) const
{
    const int port = simulatorPort(name);
    ASSERT_NE(port, 0) << "no terminal-sim " << name;
    writeSettings(R"({"mode":"ETH","hostip":"127.0.0.1","port":)" + std::to_string(port) + "," + extra + "}");
}

std::string WindowsLibraryFixture::logs() const
{
    // When the library has logged nothing today, the file is missing, the stream fails to open,
    // and the result is an empty string.
    return readFile(file("dllLog" + today() + ".txt"));
}

std::string WindowsLibraryFixture::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WindowsLibraryFixture::writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out.is_open()) << path;
    out << content;
}

int WindowsLibraryFixture::simulatorPort(const char* name)
{
    // For name "good" the variable is TILLVANE_SIM_GOOD; a value that atoi cannot read as a number
    // also gives 0.
    std::string variable = std::string("TILLVANE_SIM_") + name;
    for (char& c : variable)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* value = std::getenv(variable.c_str());
    return value == nullptr ? 0 : std::atoi(value);
}

std::string WindowsLibraryFixture::today()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char date[16];
    // The "%Y%m%d" format gives eight digits, which fit in the 16-byte buffer with room for the
    // terminator.
    std::strftime(date, sizeof date, "%Y%m%d", local);
    return date;
}
