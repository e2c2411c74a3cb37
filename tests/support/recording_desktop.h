// A desktop that records every request instead of showing anything, and
// answers message boxes from a queue (OK when the queue is empty).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/desktop.h"

namespace mirn::testing {

struct RecordedMessage {
  std::string text;
  MessageIcon icon;
  MessageButtons buttons;
  std::string title;
};

struct RecordedHelp {
  std::string help_file;
  HelpCommand command;
  std::uint32_t data;
};

class RecordingDesktop : public Desktop {
 public:
  MessageAnswer ShowMessage(const std::string& text, MessageIcon icon, MessageButtons buttons,
                            const std::string& title = kAppTitle) override {
    messages.push_back({text, icon, buttons, title});
    busy_when_shown.push_back(busy_depth > 0);
    if (answers.empty()) return MessageAnswer::kOk;
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void SetBusy(bool busy) override {
    busy_depth += busy ? 1 : -1;
    busy_calls.push_back(busy);
  }
  ScreenSize Screen() const override { return screen; }
  void WinHelp(const std::string& help_file, HelpCommand command, std::uint32_t data) override {
    help.push_back({help_file, command, data});
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : messages) texts.push_back(m.text);
    return texts;
  }

  std::deque<MessageAnswer> answers;
  std::vector<RecordedMessage> messages;
  std::vector<bool> busy_when_shown;
  std::vector<bool> busy_calls;
  int busy_depth = 0;
  std::vector<RecordedHelp> help;
  ScreenSize screen{1024 * 15, 768 * 15};
};

}  // namespace mirn::testing
