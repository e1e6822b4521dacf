// Kestrov — file paths: opening files by their Unicode path, finding the name.

#include "native_file.h"

#include <algorithm>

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

qsizetype FileNameStart(const QString& path) {
#ifdef _WIN32
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
#else
    return path.lastIndexOf(u'/') + 1;
#endif
}

} // namespace Kestrov
