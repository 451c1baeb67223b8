#pragma once

#include <exception>

// Logs that an exception reached the export name; never throws.
void logEscapedException(const char* exportName, const char* what) noexcept;

// Runs the body of an export so that no exception leaves the library: any exception
// (out of memory, a thread that cannot start) is logged and becomes onFailure.
template <typename Result, typename Body>
Result guardExport(const char* name, Result onFailure, Body body) noexcept
{
    try {
        return body();
    } catch (const std::exception& exception) {
        logEscapedException(name, exception.what());
    } catch (...) {
        logEscapedException(name, "unknown exception");
    }
    return onFailure;
}

template <typename Body> void guardExport(const char* name, Body body) noexcept
{
    try {
        body();
    } catch (const std::exception& exception) {
        logEscapedException(name, exception.what());
    } catch (...) {
        logEscapedException(name, "unknown exception");
    }
}
