/*
 * Finds the results folder under the common application-data folder, or under a fallback data
 * folder when that lookup fails, and makes it if it is missing; it also builds a workbook path
 * inside it, with errors returned as errno values through the optional pointer.
 */
#include "app/shell/results_folder.h"

#include "platform/kernel32.h"
#include "platform/shell32.h"

#include <cerrno>
#include <vector>

std::wstring ResultsFolder(int* error)
{
    int failed = 0;
    std::vector<wchar_t> appData(platform::kFolderPathChars, L'\0');
    std::wstring base;
    if (SHGetSpecialFolderPathW(nullptr, appData.data(), CSIDL_COMMON_APPDATA, TRUE)) {
        base = appData.data();
    } else {
        // Why the data folder cannot be made is why the results folder
        // cannot be made either.
        failed = platform::ErrnoFromError(GetLastError());
        base = platform::DataFolderName();
    }
    // With no base folder at all, the error is 0 and the path is empty.
    if (error)
        *error = base.empty() ? 0 : failed;
    if (base.empty())
        return std::wstring();

    const std::wstring folder = base + L"/ZEMT";
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(folder.c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        // An entry that exists but is not a directory gives ENOTDIR, unless an earlier failure
        // already explains it.
        if (!failed && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            failed = ENOTDIR;
    } else if (!CreateDirectoryW(folder.c_str(), nullptr) && !failed) {
        failed = platform::ErrnoFromError(GetLastError());
    }
    if (error)
        *error = failed;
    return folder + L"/";
}

std::wstring ResultsPath(const std::wstring& instanceName)
{
    const std::wstring folder = ResultsFolder();
    // An instance name "App" gives "<base>/ZEMT/App.xls".
    return folder.empty() ? std::wstring() : folder + instanceName + L".xls";
}
