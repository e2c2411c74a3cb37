// Workbooks made by the tests themselves: a zip archive written with libzip
// in memory, and the least XML an .xlsx or an .ods needs, so that a test
// shows the cells it reads next to the cells it expects.
#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mirn::testing {

// Builds spreadsheet files as byte strings, without touching the disk. The .xlsx and .ods builders
// paste the caller's XML fragments into fixed surrounding parts, collect these as named members
// and pass them to one zip writer, which returns the archive's bytes. Names, rows and strings go
// in without escaping, so a caller writes &amp; for an ampersand and can also supply odd markup on
// purpose. A failing libzip call that is checked throws std::runtime_error.
struct ZipMember {
  std::string name;
  std::string data;
  bool stored = false;  // kept as it is, not deflated
};

// The bytes of a zip archive holding `members` in order.
inline std::string ZipBytes(const std::vector<ZipMember>& members) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer == nullptr) throw std::runtime_error("zip buffer");
  // zip_close drops the archive's reference to its source. This extra one keeps the buffer alive,
  // so that the finished bytes can be read back from it afterwards.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip open");
  for (const ZipMember& member : members) {
    // The last argument 0 leaves the data with the caller: libzip neither copies nor frees it, and
    // reads it only in zip_close. `members` must therefore stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, member.data.data(), member.data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, member.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip add");
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             member.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // The archive is compressed and written into the buffer here, so the buffer has nothing to read
  // before this call.
  if (zip_close(archive) != 0) throw std::runtime_error("zip close");
  std::string bytes;
  if (zip_source_open(buffer) != 0) throw std::runtime_error("zip reopen");
  char piece[8192];
  zip_int64_t n;
  // Reads until nothing is left: an archive of 20000 bytes arrives as 8192, 8192 and 3616.
  while ((n = zip_source_read(buffer, piece, sizeof piece)) > 0) {
    bytes.append(piece, static_cast<std::size_t>(n));
  }
  zip_source_close(buffer);
  // Gives back the reference taken by zip_source_keep.
  zip_source_free(buffer);
  return bytes;
}

struct XlsxSheet {
  std::string name;
  std::string rows;  // the XML inside <sheetData>
};

// An .xlsx of `sheets`, with `shared` strings and the number formats of
// `styles` (the XML inside <styleSheet>; empty for none).
inline std::string XlsxBytes(const std::vector<XlsxSheet>& sheets,
                             const std::vector<std::string>& shared = {},
                             const std::string& styles = "", bool date1904 = false) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns +
                         "\" xmlns:r=\"" + rel + "\">";
  // Makes the date serials count from 1904 instead of 1900; the schema wants this element ahead of
  // <sheets>.
  if (date1904) workbook += "<workbookPr date1904=\"1\"/>";
  workbook += "<sheets>";
  std::string relations =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
      "package/2006/relationships\">";
  std::vector<ZipMember> members;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Numbers start at 1, and the same one ties three places together: the first sheet has r:id
    // rId1, the relation rId1 and the member xl/worksheets/sheet1.xml. Change one and the sheet is
    // no longer found.
    const std::string n = std::to_string(i + 1);
    workbook += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"rId" + n +
                "\"/>";
    // The target is relative to the folder of workbook.xml, so worksheets/sheet1.xml means
    // xl/worksheets/sheet1.xml.
    relations += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel +
                 "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    members.push_back({"xl/worksheets/sheet" + n + ".xml",
                       "<?xml version=\"1.0\"?><worksheet xmlns=\"" + ns + "\"><sheetData>" +
                           sheets[i].rows + "</sheetData></worksheet>"});
  }
  workbook += "</sheets></workbook>";
  // The letters keep these ids apart from the numbered ones of the sheets. One target is relative
  // and the other starts at the archive's root, so a reader has to resolve both forms.
  relations += "<Relationship Id=\"rIdS\" Type=\"" + rel +
               "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rIdT\" Type=\"" +
               rel + "/styles\" Target=\"/xl/styles.xml\"/></Relationships>";
  std::string strings = "<?xml version=\"1.0\"?><sst xmlns=\"" + ns + "\">";
  // An entry that begins with "<" goes in as it is and must bring its own <si>, for instance one
  // with several text runs; "abc" becomes <si><t>abc</t></si>. Either way it should make one <si>,
  // as cells refer to strings by position from 0.
  for (const std::string& s : shared)
    strings += s.rfind("<", 0) == 0 ? s : "<si><t>" + s + "</t></si>";
  strings += "</sst>";
  members.push_back({"[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>"});
  members.push_back(
      {"_rels/.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
       "2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + rel +
           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
  members.push_back({"xl/workbook.xml", workbook});
  members.push_back({"xl/_rels/workbook.xml.rels", relations});
  members.push_back({"xl/sharedStrings.xml", strings});
  members.push_back({"xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + ns + "\">" +
                                          styles + "</styleSheet>"});
  return ZipBytes(members);
}

struct OdsTable {
  std::string name;
  std::string rows;  // the XML inside <table:table>
};

// An .ods of `tables`; `manifest_extra` goes into the manifest's entry of
// content.xml (an <manifest:encryption-data> makes it an encrypted one).
inline std::string OdsBytes(const std::vector<OdsTable>& tables,
                            const std::string& manifest_extra = "") {
  std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
      "<office:spreadsheet>";
  for (const OdsTable& table : tables) {
    content += "<table:table table:name=\"" + table.name + "\">" + table.rows + "</table:table>";
  }
  content += "</office:spreadsheet></office:body></office:document-content>";
  // Only the manifest changes with `manifest_extra`; content.xml is still written as plain XML,
  // even when the manifest declares it encrypted.
  const std::string manifest =
      "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:"
      "opendocument:xmlns:manifest:1.0\"><manifest:file-entry manifest:full-path=\"content.xml\" "
      "manifest:media-type=\"text/xml\">" + manifest_extra +
      "</manifest:file-entry></manifest:manifest>";
  // OpenDocument wants mimetype as the first member and uncompressed, so that the type can be read
  // at a fixed place near the start of the file; hence the order and the `true`.
  return ZipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", true},
                   {"content.xml", content},
                   {"META-INF/manifest.xml", manifest}});
}

}  // namespace mirn::testing
