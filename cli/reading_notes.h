// What the batch command says on standard error about the choices it made
// by itself while reading a source (the encoding found, the rules taken,
// the separator found, records joined over line breaks), and the warning
// about lines with an odd number of quotes under the program's own rules.
#pragma once

#include <string>
#include <vector>

#include "core/convert/record_converter.h"
#include "core/read/conversion_source.h"

namespace mirn {

// What to do about records with an odd number of quotes under the program's
// own rules.
inline constexpr const char* kOddQuotesHint =
    "値の中に改行があるなら --rules sheet か --join-quoted-lines を指定してください";

// What to do about a record 1 that looks like headings and was not taken
// as them.
inline constexpr const char* kLooksLikeHeadingsHint =
    "1 行目は見出しのようです（見出しなら --header を指定してください）";

// Whether record 1 of data's source looks like headings (as the field
// assignment window judges it) and was not taken as them.
bool RecordOneLooksLikeHeadings(const ConversionSource& data);

// The note lines for data's source as data.SrcReading found it, `asked`
// being the reading the user asked for; none for a CP932 source read by the
// program's own rules as it stands, whose record 1 does not look like
// headings. Each line ends without a line end.
std::vector<std::string> ReadingNotes(const ConversionSource& data, const SourceReading& asked);

// The warning lines about what the reader of a workbook or cards could not
// keep as the file holds it; none when it kept everything.
std::vector<std::string> LeftOutWarnings(const ConversionSource& data);

// The warning about `count` records written under the program's own rules
// that hold an odd number of double quotes (a quoted value with a line break
// cut into two records), the first being record `first`; empty for none.
std::string OddQuotesWarning(const ConversionSource& data, std::size_t count, std::size_t first);

// The warnings about what the destination kind of --to could not hold as
// the values stand (written as they stood), one line per limit met.
std::vector<std::string> KindLimitWarnings(const ConversionSource& data, const KindLimitPlaces& limits);

}  // namespace mirn
