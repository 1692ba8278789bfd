// The listings' writes, apart from the reader: a front end that reads options
// but writes no listing (a page) then links no output stream, whose library
// brings the standard streams and their set-up with it.
#include <ostream>

#include "base/command_line_reader.h"

namespace nuv {

int WriteListing(std::string_view program, const std::string& text, std::ostream& out, std::ostream& errors) {
    out << text << std::flush;
    return out ? 0 : ListingFailed(program, errors);
}

int ListingFailed(std::string_view program, std::ostream& errors) {
    errors << program << ": cannot write to standard output\n";
    return kOutputFailed;
}

}  // namespace nuv
