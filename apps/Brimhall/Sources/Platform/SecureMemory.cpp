#include "Platform/SecureMemory.h"

#include <cstring>

namespace Platform {

static void zero(void* p, size_t n) {
#if defined(__APPLE__)
    memset_s(p, n, 0, n);
#else
    explicit_bzero(p, n);
#endif
}

void wipe(QByteArray& bytes) {
    // Write through constData so every implicitly shared copy is cleared, not a detached duplicate;
    // static data (literals) is read-only and holds no secret.
    if (bytes.data_ptr().isMutable() && bytes.size() > 0)
        zero(const_cast<char*>(bytes.constData()), size_t(bytes.size()));
    bytes.clear();
}

void wipe(QString& text) {
    if (text.data_ptr().isMutable() && text.size() > 0)
        zero(const_cast<QChar*>(text.constData()), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

} // namespace Platform
