// Streaming XML through expat: the document is fed in pieces and its
// elements and text reach a handler as they are parsed. Names reach the
// handler without their namespace (the local name alone), which is what the
// workbook formats need, whatever prefixes a writer chose (their elements
// do not share local names across namespaces in the places read).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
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

// `source` read on a thread of its own a few pieces ahead of their reader,
// so that a large entry inflates while the pieces before are parsed. The
// pieces, the error and where reading stops are those of `source` read in
// line: a piece that returns false ends it, as an error met later counts
// for nothing. `source` must not be read elsewhere meanwhile.
XmlSource ReadAhead(XmlSource source, std::size_t pieces_ahead = 8);

// Parses the document of `source` into `handler`. kDamaged for XML that is
// not well formed (or a source that is).
WorkbookError ParseXml(const XmlSource& source, XmlHandler& handler);

// Parses `source` into `handler` as ParseXml does, the same events in the
// same order and the same error, with the elements `element` (a sheet's
// rows, the shared strings) cut into runs of about `run_bytes` at their
// ends and parsed on threads of their own. What a cut could fall inside (a
// comment, a CDATA section, a document type) or a run not parsed as the
// document in line parses it is read in line.
WorkbookError ParseXmlInRuns(const XmlSource& source, XmlHandler& handler,
                             std::string_view element, std::size_t run_bytes = 256 << 10);

// What reads one run of ParseXmlInRuns on its thread: it gets the prolog's
// events, then the run's, and keeps what the run gives the document's
// handler until the runs before it are handed on.
class RunReader : public XmlHandler {
 public:
  // The prolog is parsed: the run's own events follow.
  virtual void PrologParsed() = 0;
  // Whether what it kept gives the document's handler what the run's events
  // would give it in line, wherever the handler stands (the run itself is
  // balanced and parsed whole). Not sure sends the run to the parse in line.
  virtual bool Sure() const = 0;
  // Hands what it kept to the document's handler; false once that is done.
  virtual bool HandOn() = 0;
};
using RunReaders = std::function<std::unique_ptr<RunReader>()>;

// As above, each run read by a reader `readers` makes, so that more than
// expat's part of the work runs on the threads: the handler's own work on
// the events, whose outcome the reader hands on.
WorkbookError ParseXmlInRuns(const XmlSource& source, XmlHandler& handler,
                             std::string_view element, const RunReaders& readers,
                             std::size_t run_bytes = 256 << 10);

// Parses entry `entry` of `archive` into `handler`. kDamaged for XML that is
// not well formed (or an entry that is missing).
WorkbookError ParseXmlEntry(const ZipEntries& archive, const std::string& entry,
                            XmlHandler& handler);

}  // namespace mirn
