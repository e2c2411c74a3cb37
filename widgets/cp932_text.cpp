#include "widgets/cp932_text.h"

#include <QFile>

#include "core/cp932.h"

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
  return QFile::decodeName(QByteArray::fromStdString(name));
}

std::string ToFileName(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace mirn
