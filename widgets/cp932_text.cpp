#include "widgets/cp932_text.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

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
  return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string ToFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace mirn
