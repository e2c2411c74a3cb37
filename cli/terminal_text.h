// The batch command's boundary for texts: its command line and its output
// are UTF-8, the names in the settings file CP932. It converts with the
// program's one CP932 converter, as the windows do.
#pragma once

#include "core/text/cp932.h"
