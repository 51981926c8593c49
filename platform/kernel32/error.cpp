/*
 * Keeps the last error per thread, and maps between errno values and last-error codes in both
 * directions. The maps are not inverses: EPERM and EACCES both give ERROR_ACCESS_DENIED, which
 * maps back to EACCES. Unknown errno values give ERROR_GEN_FAILURE, and unknown codes give EIO.
 */
#include "platform/kernel32.h"

#include <cerrno>

namespace {
// Each thread has its own last error, as every failing call sets it.
thread_local DWORD t_lastError = ERROR_SUCCESS;
} // namespace

DWORD GetLastError()
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

namespace platform {

DWORD ErrorFromErrno(int error, bool forFile)
{
    switch (error) {
    // A missing entry is ERROR_FILE_NOT_FOUND only when the caller asked about a file, and
    // ERROR_PATH_NOT_FOUND otherwise.
    case ENOENT: return forFile ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_GEN_FAILURE;
    }
}

int ErrnoFromError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_INVALID_NAME: return ENAMETOOLONG;
    // ERROR_DIRECTORY maps to ENOTDIR here, although ENOTDIR maps to ERROR_PATH_NOT_FOUND the
    // other way.
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    default: return EIO;
    }
}

} // namespace platform
