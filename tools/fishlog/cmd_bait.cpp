#include "commands.h"

namespace fishlog {

int runBait(const Args&) { throw UsageError("команда пока не готова"); }

}  // namespace fishlog
