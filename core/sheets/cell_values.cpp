/*
 * Turns spreadsheet cell values into display text and ISO 8601 text into serial numbers. A number
 * format, by code or built-in id, is first reduced to DateParts; SerialDateText uses these to
 * choose what to show, gets the calendar date from CivilFromDays and lets Joined write the text.
 * IsoDateText and IsoDurationText go from the parsed fields straight to Joined, without a serial.
 * The functions share no state.
 */
#include "core/sheets/cell_values.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mirn {

DateParts DatePartsOfFormat(std::string_view code) {
  DateParts parts;
  const auto at = [&](std::size_t i, std::string_view word) {
    if (code.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (std::tolower(static_cast<unsigned char>(code[i + k])) != word[k]) return false;
    }
    return true;
  };
  if (at(0, "general")) return parts;
  // Only the first section (positive numbers) tells.
  bool after_hour = false;  // an "m" after "h" is minutes
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    if (c == ';') break;
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    // "General" within a format ("\"¥\"General") shows the number itself.
    if (at(i, "general")) return DateParts{};
    if (at(i, "am/pm") || at(i, "a/p")) {
      // The loop's own ++i adds the last step, so 4 skips the five characters of "am/pm" and 2 the
      // three of "a/p". Skipped this way, their "m" is not taken for a month.
      i += at(i, "am/pm") ? 4 : 2;
      continue;
    }
    if (c == '\\' || c == '_' || c == '*') {
      ++i;
      continue;
    }
    if (c == '[') {
      const std::size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view inside = code.substr(i + 1, close - i - 1);
      if (!inside.empty() && (inside[0] == 'h' || inside[0] == 'H' || inside[0] == 'm' ||
                              inside[0] == 'M' || inside[0] == 's' || inside[0] == 'S')) {
        parts.time = true;
        if (inside[0] == 's' || inside[0] == 'S') parts.seconds = true;
      }
      i = close;
      continue;
    }
    switch (c) {
      case 'y':
      case 'd':
      case 'e':
      case 'g':
        parts.date = true;
        break;
      case 'h':
        parts.time = true;
        after_hour = true;
        break;
      case 's':
        parts.time = true;
        parts.seconds = true;
        break;
      case 'm':
        // In "yyyy/m/d h:mm" the first "m" is followed by "/" and counts as a month, while those
        // after "h" add nothing, as the hour has already set time. In "mm:ss" the look ahead
        // passes the run of "m" and the colon, finds "s" and sets time.
        if (!after_hour) {
          // "m" before "s" (mm:ss) is minutes, else months.
          std::size_t k = i;
          while (k < code.size() && (code[k] == 'm' || code[k] == 'M')) ++k;
          while (k < code.size() && (code[k] == ':' || code[k] == ' ')) ++k;
          if (k < code.size() && (code[k] == 's' || code[k] == 'S')) {
            parts.time = true;
          } else {
            parts.date = true;
          }
        }
        break;
      case '0':
      case '#':
      case '?':
        // A digit placeholder after a time is a fraction of a second.
        if (!parts.any()) return DateParts{};
        break;
      default:
        break;
    }
    // Only the characters of a running time keep the mark. In "h:mm yyyy/m/d" the "y" clears it,
    // so the later "m" is a month again.
    if (c != 'h' && c != 'm' && c != ':' && c != ' ' && c != 's') after_hour = false;
  }
  return parts;
}

DateParts DatePartsOfBuiltinFormat(int id) {
  DateParts parts;
  if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
      (id >= 50 && id <= 58) || id == 22) {
    parts.date = true;
  }
  // The ranges overlap on purpose at 22, which gets both date and time, without seconds.
  if ((id >= 18 && id <= 22) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47)) {
    parts.time = true;
    parts.seconds = id == 19 || id == 21 || id == 45 || id == 46 || id == 47 || id == 33;
  }
  return parts;
}

std::string GeneralNumber(double value) {
  if (!std::isfinite(value)) return "#NUM!";
  char text[40];
  // Fifteen digits hide binary rounding: 0.1 + 0.2 comes out as 0.3. "%g" also drops trailing
  // zeros and a bare point.
  std::snprintf(text, sizeof text, "%.15g", value);
  std::string shown(text);
  if (shown == "-0") shown = "0";
  // "%g" writes 1e+20; the spreadsheet shows 1E+20.
  for (char& c : shown) {
    if (c == 'e') c = 'E';
  }
  return shown;
}

namespace {

}  // namespace

void CivilFromDays(long long days, long long* year, int* month, int* day) {
  // Counts from 0000-03-01, so that a leap day falls at the end of its year and January and
  // February belong to the year before. For day 0 this gives era 4, yoe 369, doy 306 and mp 10,
  // hence January 1 of 369 + 1600 + 1 = 1970.
  days += 719468;
  // Division in C++ rounds toward zero; the shift by 146096 makes it round down, so that doe stays
  // within 0 to 146096 for negative counts too.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long doe = days - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  *day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

namespace {

std::string Joined(int year, int month, int day, int hour, int minute, int second,
                   DateParts parts) {
  char text[64];
  std::string shown;
  if (parts.date) {
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    shown = text;
  }
  if (parts.time) {
    if (parts.seconds) {
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    } else {
      std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    }
    if (!shown.empty()) shown += ' ';
    shown += text;
  }
  return shown;
}

}  // namespace

std::string SerialDateText(double serial, bool date1904, DateParts parts) {
  if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return GeneralNumber(serial);
  // Rounded to the second, as the spreadsheet shows it.
  const long long seconds_total = std::llround(serial * 86400.0);
  // The day is taken after rounding, so a time just before midnight carries over: 45296.999999
  // becomes day 45297 at 00:00:00.
  long long days = seconds_total / 86400;
  const long long second_of_day = seconds_total % 86400;
  long long year = 1900;
  int month = 1, day = 0;
  if (!date1904 && days < 60) {
    // Before 1900-03-01 the serials count the day 1900-02-29 that never was.
    if (days == 0) {
      year = 1900, month = 1, day = 0;
    } else {
      // One day less is taken off than for later serials, so 1 gives 1900/01/01 and 59 gives
      // 1900/02/28; 61, through the other branch, gives 1900/03/01.
      CivilFromDays(days - 25568, &year, &month, &day);
    }
  } else {
    const long long from_1970 = date1904 ? days - 24107 : days - 25569;
    CivilFromDays(from_1970, &year, &month, &day);
  }
  if (!parts.any()) parts.date = true;
  return Joined(static_cast<int>(year), month, day, static_cast<int>(second_of_day / 3600),
                static_cast<int>(second_of_day / 60 % 60), static_cast<int>(second_of_day % 60),
                parts);
}

bool IsoDateSerial(std::string_view iso, double* serial) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
  const std::string text(iso);
  const int got = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &year, &month, &day, &hour,
                              &minute, &second);
  if (got < 3 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  // Days from 1970-01-01 of the civil date (H. Hinnant's algorithm).
  const long long y = month <= 2 ? year - 1 : year;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + doe - 719468;
  *serial = static_cast<double>(days + 25569) +
            (got >= 5 ? (hour * 3600.0 + minute * 60.0 + (got >= 6 ? second : 0)) / 86400.0 : 0);
  return true;
}

bool IsoDurationDays(std::string_view duration, double* days) {
  const std::string text(duration);
  const bool negative = !text.empty() && text[0] == '-';
  double hour = 0, minute = 0, second = 0;
  // The sign is stepped over for the scan and put back in the result. Hours and minutes are
  // required, seconds are not: "PT36H00M" gives 1.5, while "PT30M" stops after one number and is
  // refused.
  if (std::sscanf(text.c_str() + (negative ? 1 : 0), "PT%lfH%lfM%lfS", &hour, &minute,
                  &second) < 2) {
    return false;
  }
  *days = (negative ? -1 : 1) * (hour * 3600 + minute * 60 + second) / 86400;
  return true;
}

std::string IsoDateText(std::string_view iso, DateParts parts) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  const std::string text(iso);
  const int got = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &year, &month, &day, &hour,
                              &minute, &second);
  if (got < 3) return text;
  if (!parts.any()) {
    parts.date = true;
    // Without parts from a format, midnight is taken as no time: "2024-01-05T00:00:00" shows as
    // 2024/01/05, and "2024-01-05T10:30:00" as 2024/01/05 10:30.
    parts.time = got >= 5 && (hour != 0 || minute != 0 || second != 0);
  }
  return Joined(year, month, day, hour, minute, second, parts);
}

std::string IsoDurationText(std::string_view duration, bool seconds) {
  const std::string text(duration);
  int hour = 0, minute = 0;
  double second = 0;
  // Text without both hours and minutes, or with a leading minus, does not match and is returned
  // unchanged.
  if (std::sscanf(text.c_str(), "PT%dH%dM%lfS", &hour, &minute, &second) < 2) return text;
  DateParts parts;
  parts.time = true;
  parts.seconds = seconds;
  return Joined(0, 0, 0, hour, minute, static_cast<int>(std::lround(second)), parts);
}

}  // namespace mirn
