// Streaming XML through expat: the document is fed in pieces and its
// elements and text reach a handler as they are parsed. Names reach the
// handler without their namespace (the local name alone), which is what the
// workbook formats need, whatever prefixes a writer chose (their elements
// do not share local names across namespaces in the places read).
#pragma once

#include <string_view>

#include "core/sheets/workbook.h"

namespace mirn {

class ZipEntries;

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // `attributes` are pairs of names (local) and values, ended by nullptr.
  virtual void Start(std::string_view name, const char** attributes) = 0;
  virtual void End(std::string_view name) = 0;
  virtual void Text(std::string_view text) = 0;
  // True once the handler has all it wants: the rest is not parsed.
  virtual bool Done() const { return false; }
};

// The value of the attribute with local name `name`, or nullptr.
const char* XmlAttribute(const char** attributes, std::string_view name);

// The local part of a name ("x:row" gives "row").
std::string_view LocalName(const char* name);

// Parses entry `entry` of `archive` into `handler`. kDamaged for XML that is
// not well formed (or an entry that is missing).
WorkbookError ParseXmlEntry(const ZipEntries& archive, const std::string& entry,
                            XmlHandler& handler);

}  // namespace mirn
