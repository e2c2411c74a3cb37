#include "core/source_decode.h"

#include "core/cp932.h"

namespace mirn {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;

// True when every byte is a well-formed UTF-8 sequence and at least one
// sequence is longer than a byte.
bool IsMultiByteUtf8(std::string_view bytes) {
  bool multi_byte = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    if (!DecodeUtf8(bytes, &i)) return false;
    multi_byte = true;
  }
  return multi_byte;
}

class Encoder {
 public:
  explicit Encoder(std::size_t size_hint) { out_.bytes.reserve(size_hint); }

  void Put(char32_t code_point) {
    if (AppendCp932(code_point, out_.bytes)) return;
    if (out_.first_substitutions.size() < kFirstShownCount) {
      out_.first_substitutions.push_back({out_.bytes.size(), code_point});
    }
    ++out_.substitution_count;
    out_.bytes.append(kSubstituteMark);
  }
  void PutAscii(char c) { out_.bytes.push_back(c); }

  DecodedSource Take() { return std::move(out_); }

 private:
  DecodedSource out_;
};

DecodedSource FromUtf8(std::string_view text) {
  Encoder encoder(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      encoder.PutAscii(c);
      ++i;
      continue;
    }
    encoder.Put(DecodeUtf8(text, &i).value_or(kReplacement));
  }
  return encoder.Take();
}

DecodedSource FromUtf16(std::string_view text, bool big_endian) {
  Encoder encoder(text.size());
  const auto unit = [&](std::size_t k) -> char32_t {
    const auto a = static_cast<unsigned char>(text[k]);
    const auto b = static_cast<unsigned char>(text[k + 1]);
    return big_endian ? (a << 8) | b : (b << 8) | a;
  };
  std::size_t i = 0;
  while (i + 1 < text.size()) {
    const char32_t u = unit(i);
    i += 2;
    if (u < 0x80) {
      encoder.PutAscii(static_cast<char>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && unit(i) >= 0xDC00 &&
               unit(i) <= 0xDFFF) {
      encoder.Put(0x10000 + ((u - 0xD800) << 10) + (unit(i) - 0xDC00));
      i += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      encoder.Put(kReplacement);  // a surrogate without its pair
    } else {
      encoder.Put(u);
    }
  }
  if (i < text.size()) encoder.Put(kReplacement);  // an odd last byte
  return encoder.Take();
}

}  // namespace

SourceEncoding RecogniseEncoding(std::string_view bytes, EncodingChoice choice) {
  const bool utf8_bom = bytes.starts_with(kUtf8Bom);
  switch (choice) {
    case EncodingChoice::kCp932: return SourceEncoding::kCp932;
    case EncodingChoice::kUtf8: return utf8_bom ? SourceEncoding::kUtf8Bom : SourceEncoding::kUtf8;
    case EncodingChoice::kUtf16Le: return SourceEncoding::kUtf16Le;
    case EncodingChoice::kUtf16Be: return SourceEncoding::kUtf16Be;
    case EncodingChoice::kAuto: break;
  }
  if (utf8_bom) return SourceEncoding::kUtf8Bom;
  if (bytes.starts_with(kUtf16LeBom)) return SourceEncoding::kUtf16Le;
  if (bytes.starts_with(kUtf16BeBom)) return SourceEncoding::kUtf16Be;
  return IsMultiByteUtf8(bytes) ? SourceEncoding::kUtf8 : SourceEncoding::kCp932;
}

DecodedSource DecodeSource(std::string bytes, SourceEncoding encoding) {
  const std::string_view text(bytes);
  switch (encoding) {
    case SourceEncoding::kCp932: {
      DecodedSource same;
      same.bytes = std::move(bytes);
      return same;
    }
    case SourceEncoding::kUtf8: return FromUtf8(text);
    case SourceEncoding::kUtf8Bom: return FromUtf8(text.substr(kUtf8Bom.size()));
    case SourceEncoding::kUtf16Le:
      return FromUtf16(text.starts_with(kUtf16LeBom) ? text.substr(2) : text, false);
    case SourceEncoding::kUtf16Be:
      return FromUtf16(text.starts_with(kUtf16BeBom) ? text.substr(2) : text, true);
  }
  return {};
}

}  // namespace mirn
