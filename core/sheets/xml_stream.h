// Streaming XML through expat: the document is fed in pieces and its
// elements and text reach a handler as they are parsed. Names reach the
// handler without their namespace (the local name alone), which is what the
// workbook formats need, whatever prefixes a writer chose (their elements
// do not share local names across namespaces in the places read).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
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

// Where a document comes from: hands its bytes to `piece` in order (which
// returns false to stop), as ZipEntries::Read hands an entry's.
using XmlSource =
    std::function<WorkbookError(const std::function<bool(std::string_view)>& piece)>;

// A document held whole (the fuzz targets give one), handed on in pieces of
// `piece_bytes`, as an archive's entry is.
XmlSource XmlText(std::string_view text, std::size_t piece_bytes = 64 << 10);

// Entry `entry` of `archive` (which must outlive the source).
XmlSource XmlEntry(const ZipEntries& archive, std::string entry);

// Parses the document of `source` into `handler`. kDamaged for XML that is
// not well formed (or a source that is).
WorkbookError ParseXml(const XmlSource& source, XmlHandler& handler);

// Parses entry `entry` of `archive` into `handler`. kDamaged for XML that is
// not well formed (or an entry that is missing).
WorkbookError ParseXmlEntry(const ZipEntries& archive, const std::string& entry,
                            XmlHandler& handler);

}  // namespace mirn
