/*
 * Puts an existing file into one SaveSituation for the lifetime of an ArrangedSave and undoes it
 * in the destructor. The constructor applies the situation, then records the sorted names under
 * the folder as the expected set. denyNewFiles keeps the folder's security descriptor so the
 * destructor can write its access list back. linkToMovedFile moves the file into a "linked"
 * subfolder and leaves a symbolic link under the old name. When a probe shows the system ignores
 * the arrangement, skipReason_ is set and the test is expected to skip.
 */
#include "savesituation.h"

#include <aclapi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{

// Any reparse point counts, not only symbolic links; a missing path yields INVALID_FILE_ATTRIBUTES
// and so counts as no link.
bool isSymbolicLink(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace

const char* nameOf(SaveSituation situation)
{
    switch (situation) {
    case SaveSituation::Plain:
        return "Plain";
    case SaveSituation::ReadOnlyFile:
        return "ReadOnlyFile";
    case SaveSituation::FolderTakesNoNewFiles:
        return "FolderTakesNoNewFiles";
    case SaveSituation::ThroughSymbolicLink:
        return "ThroughSymbolicLink";
    }
    // Reached only for a value outside the four enumerators, such as one cast from an integer,
    // because every case above returns.
    return "?";
}

ArrangedSave::ArrangedSave(SaveSituation situation, const std::string& folder, const std::string& name)
    : situation_(situation)
    , folder_(folder)
    , path_(folder + "\\" + name)
    , contentPath_(path_)
{
    switch (situation_) {
    case SaveSituation::Plain:
        break;
    case SaveSituation::ReadOnlyFile:
        // The attribute is on the file itself; the destructor clears it again with
        // FILE_ATTRIBUTE_NORMAL.
        EXPECT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY)) << GetLastError();
        break;
    case SaveSituation::FolderTakesNoNewFiles:
        denyNewFiles();
        break;
    case SaveSituation::ThroughSymbolicLink:
        linkToMovedFile();
        break;
    }
    // Taken after arranging, so the "linked" folder and the moved file belong to the expected set,
    // and any extra name found later is something a save left behind.
    names_ = namesInFolder();
}

ArrangedSave::~ArrangedSave()
{
    if (situation_ == SaveSituation::ReadOnlyFile)
        SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    // savedRules_ is set only once GetNamedSecurityInfoA succeeded; savedAcl_ points into that
    // descriptor, so the list is written back before the descriptor is freed.
    if (savedRules_ != nullptr) {
        SetNamedSecurityInfoA(const_cast<char*>(folder_.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
            nullptr, nullptr, savedAcl_, nullptr);
        LocalFree(savedRules_);
    }
}

void ArrangedSave::denyNewFiles()
{
    ASSERT_EQ(GetNamedSecurityInfoA(folder_.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                  nullptr, &savedAcl_, nullptr, &savedRules_),
        ERROR_SUCCESS);
    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD everyoneSize = sizeof everyone;
    ASSERT_TRUE(CreateWellKnownSid(WinWorldSid, nullptr, everyone, &everyoneSize)) << GetLastError();
    EXPLICIT_ACCESS_A deny {};
    // Only adding files and subfolders is denied, so writing the existing file in place still
    // works while creating a temporary beside it fails.
    deny.grfAccessPermissions = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY;
    deny.grfAccessMode = DENY_ACCESS;
    deny.grfInheritance = NO_INHERITANCE;
    BuildTrusteeWithSidA(&deny.Trustee, everyone);
    PACL denying = nullptr;
    // SetEntriesInAclA merges the deny entry with the saved entries into a new list that the call
    // allocates; it is freed right after being applied.
    ASSERT_EQ(SetEntriesInAclA(1, &deny, savedAcl_, &denying), ERROR_SUCCESS);
    const DWORD set = SetNamedSecurityInfoA(const_cast<char*>(folder_.c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION, nullptr, nullptr, denying, nullptr);
    LocalFree(denying);
    ASSERT_EQ(set, ERROR_SUCCESS);

    // Wine keeps the rule but does not hold to it.
    const HANDLE probe = CreateFileA((folder_ + "\\probe").c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
        CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // If the probe could be created, the deny rule has no effect here; FILE_FLAG_DELETE_ON_CLOSE
    // removes the probe on CloseHandle, so the name set is unchanged.
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        skipReason_ = "this system does not hold to the access rules of folders";
    }
}

void ArrangedSave::linkToMovedFile()
{
    const std::string linked = folder_ + "\\linked";
    ASSERT_TRUE(CreateDirectoryA(linked.c_str(), nullptr)) << GetLastError();
    // The suffix keeps its leading backslash: folder "C:\t" and name "a.json" give
    // "C:\t\linked\a.json".
    contentPath_ = linked + path_.substr(folder_.size());
    ASSERT_TRUE(MoveFileA(path_.c_str(), contentPath_.c_str())) << GetLastError();
    // Wine 8 says it made the link and makes none; Windows makes none without the
    // right to (an administrator, or developer mode for the flag).
    CreateSymbolicLinkA(path_.c_str(), contentPath_.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // The return value of CreateSymbolicLinkA is not relied on; the attribute decides. Without a
    // link the file is moved back so nothing has changed, but the empty "linked" folder remains.
    if (!isSymbolicLink(path_)) {
        skipReason_ = "this system makes no symbolic links here";
        ASSERT_TRUE(MoveFileA(contentPath_.c_str(), path_.c_str())) << GetLastError();
        contentPath_ = path_;
    }
}

std::vector<std::string> ArrangedSave::namesInFolder() const
{
    std::vector<std::string> names;
    // The walk is recursive, so the moved file appears as "linked\name", relative to the folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
        names.push_back(std::filesystem::relative(entry.path(), folder_).string());
    // Sorting makes the comparison independent of the order in which the iterator returns entries.
    std::sort(names.begin(), names.end());
    return names;
}

void ArrangedSave::expectFolderKept() const
{
    EXPECT_EQ(namesInFolder(), names_);
    // A save that replaced the link with a regular file would leave the same names, so the link is
    // checked on its own.
    if (situation_ == SaveSituation::ThroughSymbolicLink) {
        EXPECT_TRUE(isSymbolicLink(path_));
    }
}
