/*
 * Joins $TOLVANE_SYSROOT and a path with one slash between them: /mnt/ and /etc/hosts give
 * /mnt/etc/hosts, and two empty parts give /.
 */
#include "SystemPath.h"

#include <cstdlib>

namespace dns {

std::string systemPath(std::string_view absolutePath) {
    const char* root = std::getenv("TOLVANE_SYSROOT");
    std::string result = root ? root : "";
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    if (!absolutePath.empty() && absolutePath.front() != '/')
        result += '/';
    result += absolutePath;
    return result.empty() ? "/" : result;
}

} // namespace dns
