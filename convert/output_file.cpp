// Kestrov — writes a file so that it is either replaced whole or left alone.

#include "output_file.h"

namespace Kestrov {

SystemError OutputFile::Write(std::string_view bytes) {
    if (!replacement_.Created()) {
        if (folderError_.failed())
            return folderError_;
        if (SystemError error = replacement_.Create(); error.failed())
            return error;
    }
    return replacement_.Write(bytes);
}

SystemError OutputFile::Commit(std::string_view lastBytes) {
    if (SystemError error = Write(lastBytes); error.failed()) {
        Abandon();
        return error;
    }
    return replacement_.Commit();
}

} // namespace Kestrov
