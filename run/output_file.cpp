// Kestrov — writes a file so that it is either replaced whole or left alone.

#include "output_file.h"

namespace Kestrov {

namespace {

// The system's error, and what it means for the .PGN.
SystemError Explained(SystemError error, std::string_view meaning) {
    error.description.append(" (").append(meaning).append(")");
    return error;
}

} // namespace

SystemError OutputFile::Write(std::string_view bytes) {
    if (!replacement_.Created()) {
        if (folderError_.Failed())
            return folderError_;
        if (SystemError error = replacement_.Create(); error.Failed())
            return error;
        if (SystemError error = replacement_.KeepAttributes(); error.Failed())
            return Explained(std::move(error),
                             "the new .PGN could not be given the permissions and attributes of "
                             "the old one");
    }
    return replacement_.Write(bytes);
}

SystemError OutputFile::Commit() {
    SystemError error = replacement_.Commit();
    if (error.Failed() && replacement_.InPlace())
        return Explained(std::move(error), "the new .PGN is in place, but may not survive a "
                                           "crash: it could not be flushed to the disk");
    return error;
}

} // namespace Kestrov
