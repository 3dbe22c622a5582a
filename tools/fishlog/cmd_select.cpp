#include "commands.h"

namespace fishlog {

int runSelect(const Args&) { throw UsageError("команда пока не готова"); }

}  // namespace fishlog
