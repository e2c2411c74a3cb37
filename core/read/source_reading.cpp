/*
 * Turns a source's bytes into records or a plain buffer, a mapping taking precedence over the
 * buffer wherever both could serve. The rvalue-qualified methods move the holder out, so an object
 * is spent after one such call. The remaining functions make texts shown to the user.
 */
#include "core/read/source_reading.h"

namespace mirn {

SourceLines SourceBytes::Lines(LineScan* scanned) && {
  // A mapped file leaves `scanned` unused and unmoved; with a buffer the caller's scan is moved
  // from.
  if (mapping_) return SourceLines::FromMapping(std::move(mapping_));
  return scanned != nullptr ? SourceLines::FromScan(std::move(bytes_), std::move(*scanned))
                            : SourceLines::FromBytes(std::move(bytes_));
}

SourceLines SourceBytes::Utf8Lines(std::size_t skip, LineScan scan) && {
  if (mapping_) return SourceLines::FromUtf8(std::move(mapping_), skip, std::move(scan));
  return SourceLines::FromUtf8(std::move(bytes_), skip, std::move(scan));
}

SourceLines SourceBytes::Utf16Lines(std::size_t skip, bool big_endian, std::string_view narrowed,
                                    LineScan scan) && {
  if (mapping_) {
    return SourceLines::FromUtf16(std::move(mapping_), skip, big_endian, narrowed,
                                  std::move(scan));
  }
  return SourceLines::FromUtf16(std::move(bytes_), skip, big_endian, narrowed, std::move(scan));
}

ByteBuffer SourceBytes::Owned() && {
  if (!mapping_) return std::move(bytes_);
  ByteBuffer copy(mapping_->data(), mapping_->data() + mapping_->size());
  // Only after the copy: this may be the last owner, and the pointers copied from lead into the
  // mapping.
  mapping_.reset();
  return copy;
}

void SourceBytes::Release() {
  // The temporary takes the old bytes and frees them at the end of this statement.
  ByteBuffer().swap(bytes_);
  mapping_.reset();
}

std::string QuestionAboutFile(std::string_view question, std::string_view file_name) {
  std::string text(question);
  if (!file_name.empty()) text.append("\n").append(file_name);
  return text;
}

std::string EncodingName(SourceEncoding encoding) {
  switch (encoding) {
    case SourceEncoding::kCp932: return "シフトJIS (CP932)";
    case SourceEncoding::kUtf8: return "UTF-8";
    case SourceEncoding::kUtf8Bom: return "UTF-8 (BOM 付き)";
    case SourceEncoding::kUtf16Le: return "UTF-16LE";
    case SourceEncoding::kUtf16Be: return "UTF-16BE";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

}  // namespace mirn
