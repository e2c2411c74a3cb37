// Taking the bytes of a source into the program-wide data: the encoding
// recognised, the rules chosen, the heading line kept apart, quoted line
// breaks joined where the user agrees.
#pragma once

#include <string>

#include "core/platform/desktop.h"
#include "core/read/line_scan.h"
#include "core/read/source_reading.h"

namespace mirn {

struct ConversionSource;

// Turns the bytes of the source file into data.SrcLines as data.SrcReading
// asks: the encoding recognised (a Unicode text kept as it stands, each
// record made CP932 when it is asked for), lines
// joined where a quoted value holds a line break, the heading line kept
// apart; what reading found goes into data.SrcReading. A question left open
// (kAsk) is asked through `desktop`; characters CP932 cannot hold are
// reported with OK and キャンセル. The caller shows the hourglass. Returns false, with the records as they
// were, when the user chose キャンセル there. A CP932 source without the
// options gives its records exactly as the bytes stand. `scanned`, when
// given, is a scan of all of `bytes` made while they were read: a CP932
// source is not scanned again.
bool TakeSourceBytes(ConversionSource& data, SourceBytes bytes, Desktop& desktop,
                     LineScan* scanned = nullptr);

// The report of the characters CP932 could not hold, as the window shows it.
std::string UnmappedMessage(const SourceReading& reading);

// Whether the user, told of the characters CP932 could not hold (when there
// are any and they are to be told), chose キャンセル.
bool CancelledAtUnmapped(const SourceReading& reading, Desktop& desktop);

}  // namespace mirn
