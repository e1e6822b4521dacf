// Kestrov — opening files by their Unicode path on every platform.

#include "native_file.h"

#include <QFile>

namespace Kestrov {

std::FILE* OpenFile(const QString& path, const char* mode) {
#ifdef _WIN32
    return _wfopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                   QString::fromLatin1(mode).toStdWString().c_str());
#else
    return std::fopen(QFile::encodeName(path).constData(), mode);
#endif
}

} // namespace Kestrov
