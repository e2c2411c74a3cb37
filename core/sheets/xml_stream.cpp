#include "core/sheets/xml_stream.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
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

// What the callbacks get as user data; it lives on the stack of ParseXmlEntry for the length of
// the parse.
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

namespace {

// One expat parser handing its events to a handler as they are parsed.
class InLine {
 public:
  explicit InLine(XmlHandler& handler)
      : parser_(XML_ParserCreate("UTF-8"), XML_ParserFree), parse_{parser_.get(), &handler} {
    if (!parser_) throw std::bad_alloc();
    XML_SetUserData(parser_.get(), &parse_);
    XML_SetElementHandler(parser_.get(), OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser_.get(), OnText);
  }
  // False once the parse has stopped: the document broken, or the handler
  // has all it wants.
  bool Feed(std::string_view bytes, bool last) {
    if (XML_Parse(parser_.get(), bytes.data(), static_cast<int>(bytes.size()),
                  last ? XML_TRUE : XML_FALSE) == XML_STATUS_ERROR) {
      broken_ = XML_GetErrorCode(parser_.get()) != XML_ERROR_ABORTED;
      return false;
    }
    return !parse_.handler->Done();
  }
  bool broken() const { return broken_; }

 private:
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser_;
  Parse parse_;
  bool broken_ = false;
};

// The events a handler gets from a run of rows, kept to be handed on in
// order once the runs before are.
class RecordedEvents : public RunReader {
 public:
  explicit RecordedEvents(XmlHandler& handler) : handler_(handler) {}
  void Start(std::string_view name, const char** attributes) override {
    Event event{Kind::kStart, Keep(name), static_cast<std::uint32_t>(name.size()), 0};
    for (const char** a = attributes; *a != nullptr; a += 2) {
      attribute_at_.push_back(Keep(a[0]));
      attribute_at_.push_back(Keep(a[1]));
      ++event.attributes;
    }
    events_.push_back(event);
  }
  void End(std::string_view name) override {
    events_.push_back({Kind::kEnd, Keep(name), static_cast<std::uint32_t>(name.size()), 0});
  }
  void Text(std::string_view text) override {
    events_.push_back({Kind::kText, Keep(text), static_cast<std::uint32_t>(text.size()), 0});
  }
  void PrologParsed() override {
    events_.clear();
    attribute_at_.clear();
    bytes_.clear();
  }
  bool Sure() const override { return true; }

  // Hands the events to the handler as the parser would.
  bool HandOn() override {
    std::vector<const char*> attributes;
    std::size_t next = 0;
    for (const Event& event : events_) {
      const std::string_view text(bytes_.data() + event.at, event.size);
      switch (event.kind) {
        case Kind::kStart:
          attributes.clear();
          for (std::size_t i = 0; i < 2 * event.attributes; ++i) {
            attributes.push_back(bytes_.data() + attribute_at_[next++]);
          }
          attributes.push_back(nullptr);
          handler_.Start(text, attributes.data());
          if (handler_.Done()) return false;
          break;
        case Kind::kEnd:
          handler_.End(text);
          if (handler_.Done()) return false;
          break;
        case Kind::kText: handler_.Text(text); break;
      }
    }
    return true;
  }

 private:
  enum class Kind : unsigned char { kStart, kEnd, kText };
  // Small, as a run holds many: a run is far shorter than 4 GiB.
  struct Event {
    Kind kind;
    std::uint32_t at;  // in bytes_
    std::uint32_t size;
    std::uint32_t attributes;
  };
  std::uint32_t Keep(std::string_view text) {
    const auto at = static_cast<std::uint32_t>(bytes_.size());
    bytes_.append(text);
    bytes_.push_back('\0');
    return at;
  }
  XmlHandler& handler_;
  std::vector<Event> events_;
  std::vector<std::uint32_t> attribute_at_;
  std::string bytes_;
};

// The events of a run handed to its reader, counting that every element
// opened in the run is closed in it, and none before it.
class Balanced : public XmlHandler {
 public:
  explicit Balanced(XmlHandler& to) : to_(to) {}
  void Start(std::string_view name, const char** attributes) override {
    to_.Start(name, attributes);
    ++depth_;
  }
  void End(std::string_view name) override {
    to_.End(name);
    if (depth_-- == 0) unbalanced_ = true;
  }
  void Text(std::string_view text) override { to_.Text(text); }
  bool Done() const override { return to_.Done(); }
  void Clear() {
    depth_ = 0;
    unbalanced_ = false;
  }
  bool balanced() const { return !unbalanced_ && depth_ == 0; }

 private:
  XmlHandler& to_;
  long depth_ = 0;
  bool unbalanced_ = false;
};

// Whether `text` holds "<" followed by `mark`: the mark is looked for, as it
// is rare in a sheet where "<" stands every few bytes.
bool HoldsMarkup(std::string_view text, char mark) {
  for (std::size_t at = text.find(mark); at != std::string_view::npos; at = text.find(mark, at + 1)) {
    if (at > 0 && text[at - 1] == '<') return true;
  }
  return false;
}

struct ParsedRun {
  std::unique_ptr<RunReader> reader;
  bool sure = false;  // read as the document in line reads it
};

// A run of rows parsed after the prolog, as the parse in line meets it.
// Not sure when it holds what a cut at a row end could fall inside (a
// comment, a CDATA section, an instruction), is broken, leaves a row
// open, or its reader is not sure: the parse in line then reads it.
ParsedRun ParseRun(std::string_view prolog, std::string_view run, std::unique_ptr<RunReader> reader) {
  ParsedRun parsed;
  parsed.reader = std::move(reader);
  if (HoldsMarkup(run, '!') || HoldsMarkup(run, '?')) {
    return parsed;
  }
  Balanced balance(*parsed.reader);
  InLine parser(balance);
  if (!parser.Feed(prolog, false)) return parsed;
  parsed.reader->PrologParsed();
  balance.Clear();
  if (!parser.Feed(run, false)) return parsed;
  parsed.sure = balance.balanced() && parsed.reader->Sure();
  return parsed;
}

bool IsNameByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
}

// Where the tag whose local name starts at `at` begins ("<" or "</", a
// prefix between), or npos.
std::size_t TagBegin(std::string_view text, std::size_t at) {
  if (at == 0) return std::string_view::npos;
  std::size_t p = at - 1;
  if (text[p] == ':') {
    while (p > 0 && IsNameByte(text[p - 1])) --p;
    if (p == 0 || p == at - 1) return std::string_view::npos;
    --p;
  }
  if (text[p] == '/') {
    if (p == 0) return std::string_view::npos;
    --p;
  }
  return text[p] == '<' ? p : std::string_view::npos;
}

// Where the first element `name` starts ("<name" or "<x:name" and a space,
// "/" or ">").
std::size_t FirstStart(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    const std::size_t begin = TagBegin(text, at);
    const std::size_t after = at + name.size();
    if (begin == std::string_view::npos || text[begin + 1] == '/' || after >= text.size()) continue;
    const char next = text[after];
    if (next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\r' || next == '\n') {
      return begin;
    }
  }
  return std::string_view::npos;
}

// Just past the last "</name>" (or "</x:name>"), or npos.
std::size_t LastEnd(std::string_view text, std::string_view name) {
  const std::string end = std::string(name) + ">";
  for (std::size_t at = text.rfind(end); at != std::string_view::npos && at > 0;
       at = text.rfind(end, at - 1)) {
    const std::size_t begin = TagBegin(text, at);
    if (begin != std::string_view::npos && text[begin + 1] == '/') return at + end.size();
  }
  return std::string_view::npos;
}

}  // namespace

WorkbookError ParseXml(const XmlSource& source, XmlHandler& handler) {
  InLine parser(handler);
  bool stopped = false;
  const WorkbookError error = source([&](std::string_view piece) {
    stopped = !parser.Feed(piece, false);
    return !stopped;
  });
  if (error != WorkbookError::kNone) return error;
  if (parser.broken()) return WorkbookError::kDamaged;
  if (stopped || handler.Done()) return WorkbookError::kNone;
  if (!parser.Feed({}, true) && parser.broken()) return WorkbookError::kDamaged;
  return WorkbookError::kNone;
}

WorkbookError ParseXmlInRuns(const XmlSource& source, XmlHandler& handler,
                             std::string_view element, std::size_t run_bytes) {
  return ParseXmlInRuns(
      source, handler, element,
      [&handler] { return std::make_unique<RecordedEvents>(handler); }, run_bytes);
}

WorkbookError ParseXmlInRuns(const XmlSource& source, XmlHandler& handler,
                             std::string_view element, const RunReaders& readers,
                             std::size_t run_bytes) {
  if (run_bytes == 0) run_bytes = 1;
  const std::size_t most_pending = 4 * run_bytes;
  const std::size_t in_flight =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
  // The prolog (all before the first element) and whatever the runs cannot
  // be sure of go to the parse in line; the runs between are parsed on
  // threads of their own, each after the prolog, and handed on in order.
  InLine in_line(handler);
  bool stopped = false;      // the parse in line stopped, or the handler is done
  bool in_line_only = false;
  std::string prolog;
  bool prolog_read = false;
  std::string pending;
  struct Run {
    std::shared_ptr<const std::string> bytes;
    std::future<ParsedRun> parsed;
  };
  std::deque<Run> runs;
  const auto feed = [&](std::string_view bytes) {
    if (!stopped) stopped = !in_line.Feed(bytes, false);
  };
  // The runs handed on until `keep` are left; one not sure sends it and
  // all after it to the parse in line.
  const auto hand_on = [&](std::size_t keep) {
    while (runs.size() > keep) {
      Run run = std::move(runs.front());
      runs.pop_front();
      ParsedRun parsed = run.parsed.get();
      if (stopped) continue;
      if (in_line_only || !parsed.sure) {
        in_line_only = true;
        feed(*run.bytes);
      } else if (!parsed.reader->HandOn()) {
        stopped = true;
      }
    }
  };
  const auto go_in_line = [&] {
    hand_on(0);
    in_line_only = true;
    feed(pending);
    pending.clear();
  };
  WorkbookError error = WorkbookError::kNone;
  try {
    error = source([&](std::string_view piece) {
      if (in_line_only) {
        feed(piece);
        return !stopped;
      }
      pending.append(piece);
      if (!prolog_read) {
        const std::size_t row = FirstStart(pending, element);
        if (row == std::string::npos) {
          if (pending.size() > most_pending) go_in_line();
          return !stopped;
        }
        // Cut just past a tag, where the parser holds nothing back; an
        // instruction (but the declaration) or a declaration may hold
        // what looks like a row.
        const std::size_t cut = pending.rfind('>', row);
        const std::string_view head(pending.data(), row);
        const std::size_t instruction = head.find("<?", 1);
        if (cut == std::string::npos || head.find("<!") != std::string_view::npos ||
            (instruction != std::string_view::npos && instruction > 3)) {
          go_in_line();
          return !stopped;
        }
        prolog = pending.substr(0, cut + 1);
        pending.erase(0, cut + 1);
        prolog_read = true;
        feed(prolog);
        if (stopped) return false;
      }
      if (pending.size() < run_bytes) return !stopped;
      const std::size_t end = LastEnd(pending, element);
      if (end == std::string::npos) {
        if (pending.size() > most_pending) go_in_line();
        return !stopped;
      }
      Run run;
      // The run keeps the buffer; only what follows its last row is copied.
      std::string bytes = std::move(pending);
      pending = std::string();
      pending.reserve(bytes.capacity());  // grown once, not again for each run
      pending.assign(bytes, end);
      bytes.resize(end);
      run.bytes = std::make_shared<const std::string>(std::move(bytes));
      run.parsed = std::async(std::launch::async,
                              [&prolog, bytes = run.bytes, reader = readers()]() mutable {
                                return ParseRun(prolog, *bytes, std::move(reader));
                              });
      runs.push_back(std::move(run));
      if (runs.size() >= in_flight) {
        hand_on(in_flight - 1);
        // A run not sure sent the rest in line: what waits goes after it.
        if (in_line_only) go_in_line();
      }
      return !stopped;
    });
  } catch (...) {
    for (Run& run : runs) {
      if (run.parsed.valid()) run.parsed.wait();
    }
    throw;
  }
  // What the runs met comes before what the source met after them.
  hand_on(0);
  if (!stopped) feed(pending);
  if (in_line.broken()) return WorkbookError::kDamaged;
  if (stopped || handler.Done()) return WorkbookError::kNone;
  if (error != WorkbookError::kNone) return error;
  if (!in_line.Feed({}, true) && in_line.broken()) return WorkbookError::kDamaged;
  return WorkbookError::kNone;
}

}  // namespace mirn
