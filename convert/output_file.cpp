// Kestrov — writes a file so that it is either replaced whole or left alone.

#include "output_file.h"

namespace Kestrov {

SystemError OutputFile::Write(std::string_view bytes) {
    if (!replacement_.Created()) {
        if (folderError_.Failed())
            return folderError_;
        if (SystemError error = replacement_.Create(); error.Failed())
            return error;
    }
    return replacement_.Write(bytes);
}

SystemError OutputFile::Commit(std::string_view lastBytes) {
    if (SystemError error = Write(lastBytes); error.Failed()) {
        Abandon();
        return error;
    }
    return replacement_.Commit();
}

} // namespace Kestrov
