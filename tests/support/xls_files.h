// Older binary workbooks (.xls) made by the tests themselves: BIFF8 records
// put together byte by byte, in the compound file a spreadsheet keeps them
// in, so that a test shows the records it reads next to the cells it
// expects, and a damaged file is one byte changed in a sound one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirn::testing {

inline std::string Le16(std::uint32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

inline std::string Le32(std::uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

inline std::string LeDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return Le32(static_cast<std::uint32_t>(bits)) + Le32(static_cast<std::uint32_t>(bits >> 32));
}

inline std::uint32_t ReadLe32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

inline void WriteLe32(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes.replace(at, 4, Le32(value));
}

// A record: its type, its length and its data.
inline std::string Biff(std::uint16_t type, const std::string& data) {
  return Le16(type) + Le16(static_cast<std::uint32_t>(data.size())) + data;
}

// The characters of a string in UTF-16LE (flags 1) from UTF-8.
inline std::string Utf16Chars(std::string_view utf8, std::size_t* count) {
  std::string out;
  *count = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) code = code << 6 | (utf8[i + k] & 0x3F);
    i += length;
    if (code >= 0x10000) {
      out += Le16(0xD800 + ((code - 0x10000) >> 10)) + Le16(0xDC00 + ((code - 0x10000) & 0x3FF));
      *count += 2;
    } else {
      out += Le16(code);
      *count += 1;
    }
  }
  return out;
}

// A string with a 16-bit count (FORMAT, LABEL, STRING, each SST entry):
// one byte a character for ASCII, UTF-16 otherwise.
inline std::string XlString(std::string_view utf8) {
  bool ascii = true;
  for (const char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return Le16(static_cast<std::uint32_t>(utf8.size())) + '\0' + std::string(utf8);
  std::size_t count = 0;
  const std::string chars = Utf16Chars(utf8, &count);
  return Le16(static_cast<std::uint32_t>(count)) + '\x01' + chars;
}

// A cell's row, column and XF.
inline std::string CellHead(std::uint32_t row, std::uint32_t column, std::uint32_t xf = 15) {
  return Le16(row) + Le16(column) + Le16(xf);
}

inline std::string NumberCell(std::uint32_t row, std::uint32_t column, double value,
                              std::uint32_t xf = 15) {
  return Biff(0x0203, CellHead(row, column, xf) + LeDouble(value));
}

inline std::string LabelCell(std::uint32_t row, std::uint32_t column, std::string_view text) {
  return Biff(0x0204, CellHead(row, column) + XlString(text));
}

inline std::string SharedCell(std::uint32_t row, std::uint32_t column, std::uint32_t index) {
  return Biff(0x00FD, CellHead(row, column) + Le32(index));
}

// A formula's cached result as its FORMULA record holds it (the formula's
// own tokens, which are not read, are one token of a missing argument).
inline std::string FormulaCell(std::uint32_t row, std::uint32_t column, const std::string& result,
                               std::uint32_t xf = 15) {
  return Biff(0x0006, CellHead(row, column, xf) + result + Le16(0) + Le32(0) + Le16(1) + "\x16");
}
inline std::string NumberResult(double value) { return LeDouble(value); }
// Kind 0 text (a STRING record follows), 1 boolean, 2 error, 3 empty text.
inline std::string MarkedResult(std::uint8_t kind, std::uint8_t value = 0) {
  return std::string{static_cast<char>(kind), '\0', static_cast<char>(value)} +
         std::string(3, '\0') + "\xFF\xFF";
}

inline std::string Bof(std::uint16_t type) {
  return Biff(0x0809, Le16(0x0600) + Le16(type) + Le16(0x0DBB) + Le16(0x07CC) + Le32(0) + Le32(6));
}
inline std::string Eof() { return Biff(0x000A, ""); }
inline std::string Xf(std::uint32_t format) {
  return Biff(0x00E0, Le16(0) + Le16(format) + std::string(16, '\0'));
}
inline std::string FormatRecord(std::uint32_t id, std::string_view code) {
  return Biff(0x041E, Le16(id) + XlString(code));
}
// The shared strings: an SST record, and CONTINUE records after it where
// they pass a record's 8224 bytes (each going on at a string's start).
inline std::string Sst(const std::vector<std::string>& strings, std::uint32_t count) {
  std::string records;
  std::string data = Le32(count) + Le32(count);
  std::uint16_t type = 0x00FC;
  for (const std::string& s : strings) {
    const std::string entry = XlString(s);
    if (data.size() + entry.size() > 8224 && !data.empty()) {
      records += Biff(type, data);
      data.clear();
      type = 0x003C;
    }
    data += entry;
  }
  return records + Biff(type, data);
}

struct XlsSheet {
  std::string name;
  std::string cells;  // the records between the sheet's BOF and EOF
};

// The Workbook stream: the globals (BOF, `globals`, 16 XFs of the general
// format, a BOUNDSHEET per sheet, EOF), then each sheet.
inline std::string WorkbookStream(const std::vector<XlsSheet>& sheets,
                                  const std::string& globals = "") {
  std::string head = Bof(0x0005) + globals;
  for (int i = 0; i < 16; ++i) head += Xf(0);
  std::string bounds;
  std::vector<std::size_t> offset_at;
  for (const XlsSheet& sheet : sheets) {
    std::size_t count = 0;
    const std::string chars = Utf16Chars(sheet.name, &count);
    offset_at.push_back(head.size() + bounds.size() + 4);
    bounds +=
        Biff(0x0085, Le32(0) + std::string(2, '\0') + static_cast<char>(count) + '\x01' + chars);
  }
  std::string stream = head + bounds + Eof();
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    WriteLe32(stream, offset_at[i], static_cast<std::uint32_t>(stream.size()));
    stream += Bof(0x0010) + sheets[i].cells + Eof();
  }
  return stream;
}

// A compound file (version 3, sectors of 512 bytes) holding `streams` at
// its top: a stream under 4096 bytes in the mini stream, as writers keep
// it. Its layout: header, allocation table, DIFAT (past 109 sectors of the
// table), directory, mini table, the mini stream, then the larger streams.
inline std::string CompoundFileBytes(
    const std::vector<std::pair<std::string, std::string>>& streams) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
  const auto sectors_of = [](std::size_t bytes, std::size_t unit) {
    return static_cast<std::uint32_t>((bytes + unit - 1) / unit);
  };
  std::string mini;
  std::vector<std::uint32_t> mini_fat;
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> large_sectors;
  std::uint32_t large_total = 0;
  for (const auto& [name, data] : streams) {
    if (data.size() < 4096) {
      const std::uint32_t first = static_cast<std::uint32_t>(mini_fat.size());
      const std::uint32_t count = sectors_of(data.size(), 64);
      for (std::uint32_t i = 0; i < count; ++i) {
        mini_fat.push_back(i + 1 < count ? first + i + 1 : kEnd);
      }
      starts.push_back(count > 0 ? first : kEnd);
      mini += data + std::string(count * 64 - data.size(), '\0');
      large_sectors.push_back(0);
    } else {
      starts.push_back(0);  // placed below
      large_sectors.push_back(sectors_of(data.size(), 512));
      large_total += large_sectors.back();
    }
  }
  const std::uint32_t dir_sectors = sectors_of((streams.size() + 1) * 128, 512);
  const std::uint32_t mini_fat_sectors = sectors_of(mini_fat.size() * 4, 512);
  const std::uint32_t mini_sectors = sectors_of(mini.size(), 512);
  const std::uint32_t others = dir_sectors + mini_fat_sectors + mini_sectors + large_total;
  // The header lists 109 sectors of the allocation table; the rest are
  // listed in DIFAT sectors of 127 each.
  std::uint32_t fat_sectors = 1, difat_sectors = 0;
  while (fat_sectors * 128 < fat_sectors + difat_sectors + others) {
    ++fat_sectors;
    difat_sectors = fat_sectors > 109 ? (fat_sectors - 109 + 126) / 127 : 0;
  }

  std::vector<std::uint32_t> fat(fat_sectors * 128, kFree);
  std::uint32_t next = 0;
  const auto chain = [&](std::uint32_t count) {
    const std::uint32_t first = count > 0 ? next : kEnd;
    for (std::uint32_t i = 0; i < count; ++i, ++next) fat[next] = i + 1 < count ? next + 1 : kEnd;
    return first;
  };
  for (std::uint32_t i = 0; i < fat_sectors; ++i) fat[next++] = kFatSector;
  const std::uint32_t difat_start = difat_sectors > 0 ? next : kEnd;
  for (std::uint32_t i = 0; i < difat_sectors; ++i) fat[next++] = 0xFFFFFFFC;
  const std::uint32_t dir_start = chain(dir_sectors);
  const std::uint32_t mini_fat_start = chain(mini_fat_sectors);
  const std::uint32_t mini_start = chain(mini_sectors);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (large_sectors[i] > 0) starts[i] = chain(large_sectors[i]);
  }

  const auto entry = [](std::string_view name, std::uint8_t type, std::uint32_t child,
                        std::uint32_t right, std::uint32_t start, std::uint32_t size) {
    std::string e;
    for (const char c : name) e += Le16(static_cast<unsigned char>(c));
    e += std::string(64 - e.size(), '\0');
    e += Le16(static_cast<std::uint32_t>(name.size() + 1) * 2);
    e += static_cast<char>(type);
    e += '\x01';
    e += Le32(0xFFFFFFFF) + Le32(right) + Le32(child);
    e += std::string(16 + 4 + 16, '\0');
    e += Le32(start) + Le32(size) + Le32(0);
    return e;
  };
  std::string directory =
      entry("Root Entry", 5, streams.empty() ? 0xFFFFFFFF : 1, 0xFFFFFFFF,
            mini.empty() ? kEnd : mini_start, static_cast<std::uint32_t>(mini.size()));
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::uint32_t right =
        i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF;
    directory += entry(streams[i].first, 2, 0xFFFFFFFF, right, starts[i],
                       static_cast<std::uint32_t>(streams[i].second.size()));
  }
  const auto padded = [](std::string bytes) {
    bytes.resize((bytes.size() + 511) / 512 * 512, '\0');
    return bytes;
  };
  std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(16, '\0') + Le16(0x3E) +
                       Le16(3) + Le16(0xFFFE) + Le16(9) + Le16(6) + std::string(6, '\0') + Le32(0) +
                       Le32(fat_sectors) + Le32(dir_start) + Le32(0) + Le32(4096) +
                       Le32(mini_fat_start) + Le32(mini_fat_sectors) + Le32(difat_start) +
                       Le32(difat_sectors);
  for (std::uint32_t i = 0; i < 109; ++i) header += Le32(i < fat_sectors ? i : kFree);
  std::string fat_bytes;
  for (const std::uint32_t f : fat) fat_bytes += Le32(f);
  for (std::uint32_t d = 0; d < difat_sectors; ++d) {
    for (std::uint32_t i = 0; i < 127; ++i) {
      const std::uint32_t listed = 109 + d * 127 + i;
      fat_bytes += Le32(listed < fat_sectors ? listed : kFree);
    }
    fat_bytes += Le32(d + 1 < difat_sectors ? difat_start + d + 1 : kEnd);
  }
  std::string mini_fat_bytes;
  for (const std::uint32_t f : mini_fat) mini_fat_bytes += Le32(f);
  std::string file = header + fat_bytes + padded(directory);
  if (mini_fat_sectors > 0) {
    mini_fat_bytes.resize(mini_fat_sectors * 512, '\xFF');
    file += mini_fat_bytes;
  }
  file += padded(mini);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    if (large_sectors[i] > 0) file += padded(streams[i].second);
  }
  return file;
}

// An .xls of `sheets`, its globals holding `globals` records first.
inline std::string XlsBytes(const std::vector<XlsSheet>& sheets, const std::string& globals = "") {
  return CompoundFileBytes({{"Workbook", WorkbookStream(sheets, globals)}});
}

}  // namespace mirn::testing
