// Progress of the long phases. Nothing yet: standard output carries only
// the run's own lines.
#include "run/sys.h"

void sys_progress(ProgressPhase, uint32_t, uint32_t)
{
}
