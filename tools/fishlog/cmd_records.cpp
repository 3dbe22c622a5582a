#include "commands.h"

namespace fishlog {

int runRecords(const Args&) { throw UsageError("команда пока не готова"); }

}  // namespace fishlog
