#include "core/sheets/xml_stream.h"

#include <expat.h>

#include <cstring>
#include <memory>

#include "core/sheets/zip_entries.h"

namespace mirn {
namespace {

// Names reach the handlers as written ("x:row"): the prefix is cut off,
// which costs far less than expat's namespace processing (that builds
// "uri|local" for every element).
constexpr char kPrefixSeparator = ':';

struct Parse {
  XML_Parser parser;
  XmlHandler* handler;
};

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto* parse = static_cast<Parse*>(user);
  // The attribute names lose their prefixes in place, so the handler sees
  // local names everywhere; namespace declarations are no attributes.
  const XML_Char** kept = attributes;
  for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
    if (std::strncmp(*a, "xmlns", 5) == 0 && ((*a)[5] == '\0' || (*a)[5] == ':')) continue;
    const char* colon = std::strchr(*a, kPrefixSeparator);
    kept[0] = colon != nullptr ? colon + 1 : *a;
    kept[1] = a[1];
    kept += 2;
  }
  *kept = nullptr;
  parse->handler->Start(LocalName(name), attributes);
  if (parse->handler->Done()) XML_StopParser(parse->parser, XML_FALSE);
}

void XMLCALL OnEnd(void* user, const XML_Char* name) {
  auto* parse = static_cast<Parse*>(user);
  parse->handler->End(LocalName(name));
  if (parse->handler->Done()) XML_StopParser(parse->parser, XML_FALSE);
}

void XMLCALL OnText(void* user, const XML_Char* text, int length) {
  static_cast<Parse*>(user)->handler->Text(
      std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace

const char* XmlAttribute(const char** attributes, std::string_view name) {
  for (const char** a = attributes; *a != nullptr; a += 2) {
    if (name == *a) return a[1];
  }
  return nullptr;
}

std::string_view LocalName(const char* name) {
  const char* colon = std::strchr(name, kPrefixSeparator);
  return colon != nullptr ? std::string_view(colon + 1) : std::string_view(name);
}

XmlSource XmlText(std::string_view text, std::size_t piece_bytes) {
  if (piece_bytes == 0) piece_bytes = 1;
  return [text, piece_bytes](const std::function<bool(std::string_view)>& piece) {
    for (std::size_t at = 0; at < text.size(); at += piece_bytes) {
      if (!piece(text.substr(at, piece_bytes))) break;
    }
    return WorkbookError::kNone;
  };
}

XmlSource XmlEntry(const ZipEntries& archive, std::string entry) {
  return [&archive, entry = std::move(entry)](const std::function<bool(std::string_view)>& piece) {
    return archive.Read(entry, piece);
  };
}

WorkbookError ParseXmlEntry(const ZipEntries& archive, const std::string& entry,
                            XmlHandler& handler) {
  return ParseXml(XmlEntry(archive, entry), handler);
}

WorkbookError ParseXml(const XmlSource& source, XmlHandler& handler) {
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(
      XML_ParserCreate("UTF-8"), XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  Parse parse{parser.get(), &handler};
  XML_SetUserData(parser.get(), &parse);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  bool broken = false;
  const WorkbookError error = source([&](std::string_view piece) {
    if (XML_Parse(parser.get(), piece.data(), static_cast<int>(piece.size()), XML_FALSE) ==
        XML_STATUS_ERROR) {
      broken = XML_GetErrorCode(parser.get()) != XML_ERROR_ABORTED;
      return false;
    }
    return !handler.Done();
  });
  if (error != WorkbookError::kNone) return error;
  if (broken) return WorkbookError::kDamaged;
  if (handler.Done()) return WorkbookError::kNone;
  if (XML_Parse(parser.get(), nullptr, 0, XML_TRUE) == XML_STATUS_ERROR &&
      XML_GetErrorCode(parser.get()) != XML_ERROR_ABORTED) {
    return WorkbookError::kDamaged;
  }
  return WorkbookError::kNone;
}

}  // namespace mirn
