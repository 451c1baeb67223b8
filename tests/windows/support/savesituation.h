#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The states an existing file can be in when a library saves over it on Windows.
enum class SaveSituation {
    Plain,
    ReadOnlyFile, // the read-only attribute
    FolderTakesNoNewFiles, // an access rule of the folder denies adding files; the file stays writable
    ThroughSymbolicLink, // the name is a link to the file in a folder beside it
};

const char* nameOf(SaveSituation situation);

// Puts the existing file folder\name into a situation for as long as it lives, and
// gives the folder back as it was. Where this system cannot model the situation,
// skipReason() says why and the file is left as it is.
class ArrangedSave
{
public:
    ArrangedSave(SaveSituation situation, const std::string& folder, const std::string& name);
    ~ArrangedSave();
    ArrangedSave(const ArrangedSave&) = delete;
    ArrangedSave& operator=(const ArrangedSave&) = delete;

    const std::string& skipReason() const { return skipReason_; }
    // The file whose content a save changes: the link's target for a link.
    const std::string& contentPath() const { return contentPath_; }
    // Adds a failure unless the folder holds the same names as after arranging (no
    // temporary file left behind) and a link is still a link.
    void expectFolderKept() const;

private:
    void denyNewFiles();
    void linkToMovedFile();
    std::vector<std::string> namesInFolder() const;

    SaveSituation situation_;
    std::string folder_;
    std::string path_;
    std::string contentPath_;
    std::string skipReason_;
    PSECURITY_DESCRIPTOR savedRules_ = nullptr;
    PACL savedAcl_ = nullptr;
    std::vector<std::string> names_;
};
