/*
 * Tells a source's kind from its first bytes and words that kind for display. SourceKindOf tries
 * the zip signature, then the compound document signature, then a vCard opening; whatever matches
 * none of them is text. Both zip workbook formats share one signature, so the archive's first
 * entry has to settle which it is. Nothing is kept between calls.
 */
#include "core/read/source_kind.h"

#include <cctype>
#include <string>

namespace mirn {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The OpenDocument archive names its type in a first, stored entry called
// "mimetype"; its text follows the 30-byte entry header and the name.
bool IsOpenDocumentSpreadsheet(std::string_view head) {
  constexpr std::string_view kName = "mimetype";
  constexpr std::string_view kType = "application/vnd.oasis.opendocument.spreadsheet";
  if (head.size() < 30 + kName.size()) return false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
  // Both lengths are stored low byte first: bytes 08 00 give 8, the length of "mimetype".
  const std::size_t name_length = byte(26) | (byte(27) << 8);
  const std::size_t extra_length = byte(28) | (byte(29) << 8);
  if (head.substr(30, name_length) != kName) return false;
  return head.substr(30 + name_length + extra_length, kType.size()) == kType;
}

bool IsVcard(std::string_view head) {
  if (StartsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
  // A UTF-16 file (after its mark) shows its ASCII as every other byte.
  if (StartsWith(head, "\xFF\xFE") || StartsWith(head, "\xFE\xFF")) {
    std::string ascii;
    // Little-endian "B" is 42 00, so its ASCII starts at offset 2; big-endian is 00 42, so at 3.
    // Leading blanks count towards the 64 characters.
    for (std::size_t i = StartsWith(head, "\xFF\xFE") ? 2 : 3; i < head.size() && ascii.size() < 64;
         i += 2) {
      ascii.push_back(head[i]);
    }
    return !ascii.empty() && IsVcard(ascii);
  }
  std::size_t i = 0;
  while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' ||
                             head[i] == '\n')) {
    ++i;
  }
  constexpr std::string_view kBegin = "BEGIN:VCARD";
  // i never passes head.size(), so the subtraction cannot wrap.
  if (head.size() - i < kBegin.size()) return false;
  for (std::size_t k = 0; k < kBegin.size(); ++k) {
    // kBegin is upper case, so "begin:vcard" matches too; the cast keeps bytes past ASCII from
    // reaching toupper as negative values.
    if (std::toupper(static_cast<unsigned char>(head[i + k])) != kBegin[k]) return false;
  }
  return true;
}

}  // namespace

SourceKind SourceKindOf(std::string_view head) {
  if (StartsWith(head, "PK\x03\x04")) {
    return IsOpenDocumentSpreadsheet(head) ? SourceKind::kOds : SourceKind::kXlsx;
  }
  if (StartsWith(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return SourceKind::kXls;
  if (IsVcard(head)) return SourceKind::kVcard;
  return SourceKind::kText;
}

const char* SourceKindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::kText: return "";
    case SourceKind::kXlsx: return "Excel ブック (.xlsx)";
    case SourceKind::kOds: return "OpenDocument スプレッドシート (.ods)";
    case SourceKind::kXls: return "Excel 97-2003 ブック (.xls)";
    case SourceKind::kVcard: return "vCard 連絡先 (.vcf)";
  }
  return "";
}

std::string SourceKindText(SourceKind kind, const std::string& sheet_name) {
  std::string text = SourceKindName(kind);
  // A sheet name given with text or a vCard is ignored.
  if (IsWorkbook(kind) && !sheet_name.empty()) text += " シート: " + sheet_name;
  return text;
}

}  // namespace mirn
