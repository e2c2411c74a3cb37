// The desktop of the batch command: message boxes become lines on standard
// error, "mirn-convert: FILE: reason"; there is no pointer, screen or help
// viewer.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/batch_message.h"
#include "cli/messages.h"
#include "core/platform/desktop.h"
#include "core/platform/file_error.h"
#include "core/commands/read_source_file.h"

namespace mirn {

class StreamDesktop : public Desktop {
 public:
  // `open_error` is where the reader leaves why a source could not be read.
  StreamDesktop(std::ostream& err, const FileError& open_error)
      : err_(err), open_error_(open_error) {}

  // The files the messages may name; the first is the one a message that
  // names none is about.
  void setFiles(std::vector<NamedFile> files) { files_ = std::move(files); }

  MessageAnswer ShowMessage(const std::string& text, MessageIcon, MessageButtons,
                            const std::string& = kAppTitle) override {
    // The reader names why on a line of its own; a message without it is told why here.
    const bool cannot_open =
        text.starts_with(kCannotOpenMessage) && text.find('\n') == std::string::npos;
    err_ << BatchMessageLines(text, files_, files_.empty() ? std::string() : files_[0].shown,
                              cannot_open ? ReasonInMessageLanguage(open_error_, true)
                                          : std::string());
    return MessageAnswer::kOk;
  }
  void SetBusy(bool) override {}
  ScreenSize Screen() const override { return {}; }
  void WinHelp(const std::string&, HelpCommand, std::uint32_t) override {}

 private:
  std::ostream& err_;
  const FileError& open_error_;
  std::vector<NamedFile> files_;
};

}  // namespace mirn
