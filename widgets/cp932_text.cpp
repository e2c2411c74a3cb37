/*
 * Carries text between the core's byte strings and QString. Conversions in both directions pass
 * through UTF-8, because the core's converter works between CP932 and UTF-8.
 */
#include "widgets/cp932_text.h"

#include "core/text/utf8_runs.h"

namespace mirn {

QString FromCp932(std::string_view bytes) {
  const std::string utf8 = Utf8FromCp932(bytes);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::optional<std::string> ToCp932(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Cp932FromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString FromFileName(const std::string& name) {
  // The UTF-8 test comes first, so CP932 bytes that happen to form valid UTF-8 are shown as UTF-8.
  if (!IsValidUtf8(name)) return FromCp932(name);
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString FromMessageText(const std::string& text) {
  QString shown;
  for (const TextRun& run : SplitUtf8Runs(text)) {
    shown += run.utf8 ? QString::fromUtf8(run.bytes.data(), static_cast<qsizetype>(run.bytes.size()))
                      : FromCp932(run.bytes);
  }
  return shown;
}

// This does not undo the CP932 branch of FromFileName, since the result is UTF-8 bytes.
std::string ToFileName(const QString& name) { return name.toUtf8().toStdString(); }

}  // namespace mirn
