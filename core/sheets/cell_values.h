// Cell values as a spreadsheet shows them: numbers without a trailing ".0",
// dates and times as yyyy/mm/dd and hh:mm.
#pragma once

#include <string>
#include <string_view>

namespace mirn {

// What a number format shows of a date-time serial number.
struct DateParts {
  bool date = false;
  bool time = false;
  bool seconds = false;
  bool any() const { return date || time; }
};

// The parts that the number format `code` shows ("yyyy/m/d", "h:mm",
// "[$-411]ggge年m月d日"); none for a format of plain numbers. Quoted text,
// escaped characters and bracketed colours or locales are skipped; "[h]"
// counts as a time.
DateParts DatePartsOfFormat(std::string_view code);

// The parts of the built-in number format `id` of Office Open XML.
DateParts DatePartsOfBuiltinFormat(int id);

// The civil date of a day count since 1970-01-01 (the algorithm of
// H. Hinnant's date library).
void CivilFromDays(long long days, long long* year, int* month, int* day);

// The serial number (days since 1899-12-30) of an ISO 8601 date or
// date-time, and the days of an ISO 8601 duration ("PT10H30M00S"); false for
// a text of neither form.
bool IsoDateSerial(std::string_view iso, double* serial);
bool IsoDurationDays(std::string_view duration, double* days);

// A number as the general format shows it: up to 15 significant digits, no
// trailing zeros after the point and no point after the last digit.
std::string GeneralNumber(double value);

// The serial number `serial` (days since 1899-12-30, or since 1904-01-01
// when `date1904`) as yyyy/mm/dd, hh:mm (hh:mm:ss with seconds), or both
// joined by a space.
std::string SerialDateText(double serial, bool date1904, DateParts parts);

// An ISO 8601 date or date-time ("2024-01-05", "2024-01-05T10:30:00") in the
// same form; the text as it stands when it is neither.
std::string IsoDateText(std::string_view iso, DateParts parts);

// An ISO 8601 duration of a time of day ("PT10H30M00S") as hh:mm(:ss).
std::string IsoDurationText(std::string_view duration, bool seconds);

}  // namespace mirn
