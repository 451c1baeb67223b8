/*
 * Finds, reads and writes the library's JSON settings file. settingsFilePath takes the directory
 * that setSettingsDirectory stored in the shared library state, or the library file's own
 * directory when none was stored. loadSetting opens that file, or the working directory's copy
 * when it does not exist, reads it in chunks under the size limit and parses it. saveSetting
 * serialises a document and replaces the file at the same path. Open and read failures show a
 * notice as well as logging; size and parse failures only log.
 */
#include "settingsfile.h"

#include "dlllog.h"
#include "filereplace.h"
#include "libstate.h"
#include "notice.h"
#include "platformpaths.h"
#include "utils.h"
#include "zelkamisdll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

constexpr char kLogUnit[] = "trans";
constexpr char kSettingsFileName[] = "zelkamissetting.json";
constexpr std::size_t kReadChunkBytes = 4096;
constexpr char kNoticeCaption[] = "提示";
constexpr char kOpenFailedNotice[] = "打开配置文件(zelkamissetting.json)失败!";
constexpr char kReadFailedNotice[] = "读取配置文件(zelkamissetting.json";

// An empty settingsDirectory means setSettingsDirectory was never given a non-empty directory, so
// the library file's directory is used; a stored "/opt/zk" gives the file name joined onto
// "/opt/zk".
std::string settingsFilePath()
{
    const std::string& configured = libraryState().settingsDirectory;
    const std::string base = configured.empty() ? libraryFileDirectory() : configured;
    return joinPath(base, kSettingsFileName);
}

// The settings file or, only when there is none, the working directory's file of the
// same name. A settings file that exists but cannot be opened is not replaced by
// another: a save would then overwrite it with a document it never held.
std::FILE* openForReading(const std::string& path)
{
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
        return file;
    // errno is saved before logging can change it. Only ENOENT (no such file) allows the fallback
    // to the working directory.
    const int error = errno;
    if (error != ENOENT) {
        ZLOG("cannot open %s: %s", path.c_str(), std::strerror(error));
        return nullptr;
    }
    // A relative name, so it resolves against the process's current working directory; null here
    // also reaches the caller as an open failure.
    return std::fopen(kSettingsFileName, "rb");
}

enum class ReadResult { Whole, TooLarge, Failed };

// Reads the whole file into content, at most ZELKAMIS_MAX_SETTINGS_BYTES of it.
ReadResult readWithinLimit(std::FILE* file, std::string& content)
{
    char chunk[kReadChunkBytes];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // The limit is checked before appending, so content never exceeds it. Were the limit 10000
        // bytes, reads of 4096 and 8192 pass and the third read (12288) stops with TooLarge.
        if (content.size() + count > ZELKAMIS_MAX_SETTINGS_BYTES)
            return ReadResult::TooLarge;
        content.append(chunk, count);
    }
    // fread returning 0 ends the loop both at end of file and on error; ferror tells the two
    // apart.
    return std::ferror(file) ? ReadResult::Failed : ReadResult::Whole;
}

} // namespace

void setSettingsDirectory(const char* dir)
{
    if (dir == nullptr || *dir == '\0')
        return;
    LibraryState& state = libraryState();
    state.settingsDirectory = dir;
    ZLOG("set dll path:%s", dir);
    state.libraryDirectory = dir;
}

std::optional<Json::Value> loadSetting()
{
    const std::string path = settingsFilePath();
    ZLOG_TEXT(path);

    std::FILE* file = openForReading(path);
    if (file == nullptr) {
        showNotice(kOpenFailedNotice, kNoticeCaption);
        return std::nullopt;
    }
    std::string content;
    const ReadResult read = readWithinLimit(file, content);
    // The file is closed before any of the returns below, so no path leaves it open.
    std::fclose(file);
    if (read == ReadResult::TooLarge) {
        ZLOG("settings file larger than %d bytes", ZELKAMIS_MAX_SETTINGS_BYTES);
        return std::nullopt;
    }
    // An empty file counts as a read failure and shows the same notice.
    if (read == ReadResult::Failed || content.empty()) {
        showNotice(kReadFailedNotice, kNoticeCaption);
        return std::nullopt;
    }

    Json::Value document;
    if (!parseJsonDocument(content, document)) {
        ZLOG_TEXT("配置文件入参转换json格式失败!");
        return std::nullopt;
    }
    // A document that parses yet counts as empty is rejected, so callers only ever get a non-empty
    // document.
    if (isEmptyDocument(document)) {
        ZLOG_TEXT("配置文件入参转换json格式后数据为空");
        return std::nullopt;
    }
    return document;
}

int saveSetting(const Json::Value& document)
{
    Json::FastWriter writer;
    const std::string text = writer.write(document);
    // The same limit loadSetting reads under, checked before the file is touched.
    if (text.size() > ZELKAMIS_MAX_SETTINGS_BYTES) {
        ZLOG("settings larger than %d bytes, not saved", ZELKAMIS_MAX_SETTINGS_BYTES);
        return ZELKAMIS_ERR_SETTINGS_TOO_LARGE;
    }
    if (!replaceFileContent(settingsFilePath(), text)) {
        showNotice(kOpenFailedNotice, kNoticeCaption);
        return ZELKAMIS_ERR_NOT_SAVED;
    }
    // The text is logged only after the save succeeded.
    ZLOG_TEXT(text);
    return ZELKAMIS_OK;
}
