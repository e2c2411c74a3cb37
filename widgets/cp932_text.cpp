#include "widgets/cp932_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "core/utf8_runs.h"

namespace mirn {

QString FromCp932(std::string_view bytes) {
  QStringDecoder decoder("windows-31j", QStringDecoder::Flag::Stateless);
  return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::optional<std::string> ToCp932(const QString& text) {
  QStringEncoder encoder("windows-31j", QStringEncoder::Flag::Stateless);
  const QByteArray bytes = encoder(text);
  if (encoder.hasError()) return std::nullopt;
  return bytes.toStdString();
}

QString FromFileName(const std::string& name) {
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

std::string ToFileName(const QString& name) { return name.toUtf8().toStdString(); }

}  // namespace mirn
