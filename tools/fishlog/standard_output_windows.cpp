#include "standard_output.h"

namespace fishlog {

// Not written straight to a redirected file here yet: the output is held
// aside until the command ends well.
std::unique_ptr<OutputFile> standardOutputFile(const std::string&) { return nullptr; }

}  // namespace fishlog
