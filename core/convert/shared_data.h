// The program-wide data of a conversion: its source, its destination and
// assignment, and the program's settings, in one structure that the
// application owns and passes by reference, so that a test can build a
// fresh one. A command that needs all three takes this; a rule that needs
// one part takes that part (ConversionSource, DestAssignment,
// ProgramSettings), which a SharedData is. The members keep the names the
// whole program knows them by.
#pragma once

#include "core/convert/dest_assignment.h"
#include "core/read/conversion_source.h"
#include "core/settings/program_settings.h"

namespace mirn {

struct SharedData : ConversionSource, DestAssignment, ProgramSettings {};

}  // namespace mirn
