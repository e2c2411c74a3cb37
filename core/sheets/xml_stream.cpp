#include "core/sheets/xml_stream.h"

#include <expat.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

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
    if ((*a)[0] == 'x' && std::strncmp(*a, "xmlns", 5) == 0 &&
        ((*a)[5] == '\0' || (*a)[5] == ':')) {
      continue;
    }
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
  // Compared in place: most names differ at their first byte, and
  // measuring each (strlen) took a twentieth of a sheet's reading.
  for (const char** a = attributes; *a != nullptr; a += 2) {
    if (std::strncmp(*a, name.data(), name.size()) == 0 && (*a)[name.size()] == '\0') return a[1];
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

XmlSource ReadAhead(XmlSource source, std::size_t pieces_ahead) {
  if (pieces_ahead == 0) pieces_ahead = 1;
  return [source = std::move(source),
          pieces_ahead](const std::function<bool(std::string_view)>& piece) {
    // The pieces read and not yet handed on, in order; their buffers are
    // used again once handed on.
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> ready;
    std::vector<std::string> spare;
    bool stopped = false;  // the reader wants no more
    bool ended = false;    // the source has given all it will
    WorkbookError ending = WorkbookError::kNone;
    std::exception_ptr failure;
    std::thread reading([&] {
      WorkbookError error = WorkbookError::kNone;
      std::exception_ptr thrown;
      try {
        error = source([&](std::string_view bytes) {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return stopped || ready.size() < pieces_ahead; });
          if (stopped) return false;
          std::string buffer;
          if (!spare.empty()) {
            buffer = std::move(spare.back());
            spare.pop_back();
          }
          lock.unlock();
          buffer.assign(bytes);
          lock.lock();
          ready.push_back(std::move(buffer));
          changed.notify_all();
          return !stopped;
        });
      } catch (...) {
        thrown = std::current_exception();
      }
      const std::lock_guard lock(mutex);
      ended = true;
      ending = error;
      failure = thrown;
      changed.notify_all();
    });
    const auto stop = [&] {
      {
        const std::lock_guard lock(mutex);
        stopped = true;
        changed.notify_all();
      }
      reading.join();
    };
    std::string current;
    while (true) {
      {
        std::unique_lock lock(mutex);
        if (current.capacity() > 0) spare.push_back(std::move(current));
        changed.wait(lock, [&] { return ended || !ready.empty(); });
        if (ready.empty()) break;
        current = std::move(ready.front());
        ready.pop_front();
        changed.notify_all();
      }
      bool more = false;
      try {
        more = piece(current);
      } catch (...) {
        stop();
        throw;
      }
      if (!more) {
        stop();
        return WorkbookError::kNone;
      }
    }
    reading.join();
    if (failure) std::rethrow_exception(failure);
    return ending;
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
