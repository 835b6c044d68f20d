/*
 * Classifies a path by what stat reports, following symbolic links, so a link is judged by what it
 * leads to.
 */
#include "platform/PathKind.h"

#include <cerrno>
#include <sys/stat.h>

namespace ostrevan::platform {

PathKind KindOfPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        switch (errno) {
        // ENOTDIR means a leading component is not a folder, so the path names nothing, as with
        // ENOENT.
        case ENOENT:
        case ENOTDIR:
            return PathKind::Missing;
        // ELOOP: too many symbolic links met while resolving the path.
        case ELOOP:
            return PathKind::Loop;
        case EACCES:
            return PathKind::NoAccess;
        default:
            return PathKind::Other;
        }
    }
    if (S_ISDIR(info.st_mode)) {
        return PathKind::Folder;
    }
    if (S_ISREG(info.st_mode)) {
        return PathKind::RegularFile;
    }
    if (S_ISFIFO(info.st_mode)) {
        return PathKind::Fifo;
    }
    if (S_ISSOCK(info.st_mode)) {
        return PathKind::Socket;
    }
    if (S_ISBLK(info.st_mode)) {
        return PathKind::BlockDevice;
    }
    return S_ISCHR(info.st_mode) ? PathKind::CharacterDevice : PathKind::Other;
}

} // namespace ostrevan::platform
