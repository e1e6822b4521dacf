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

} // namespace Kestrov
