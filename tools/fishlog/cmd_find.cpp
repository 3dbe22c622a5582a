#include "commands.h"

namespace fishlog {

int runFind(const Args&) { throw UsageError("команда пока не готова"); }

}  // namespace fishlog
