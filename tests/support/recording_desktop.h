// A desktop that records every request instead of showing anything, and
// answers message boxes from a queue (OK when the queue is empty).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/desktop.h"

namespace mirn::testing {

// Stands in for the desktop in tests: each request is appended to a public list, and the answers
// come from queues that the test fills beforehand. A queue gives up its front entry per question,
// so answers must be queued in the order the program will ask. Nothing is cleared between calls,
// so the lists hold the full history of one object.
struct RecordedMessage {
  std::string text;
  MessageIcon icon;
  MessageButtons buttons;
  std::string title;
};

struct RecordedEntryRequest {
  std::string text;
  std::vector<std::string> entries;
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
    // Pushed together with the message, so entry i tells whether messages[i] came up while the
    // program was busy.
    busy_when_shown.push_back(busy_depth > 0);
    if (answers.empty()) return MessageAnswer::kOk;
    const MessageAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void SetBusy(bool busy) override {
    // Calls nest: true, true, false leaves a depth of 1, so a box shown then still counts as shown
    // while busy.
    busy_depth += busy ? 1 : -1;
    busy_calls.push_back(busy);
  }
  ScreenSize Screen() const override { return screen; }
  std::optional<std::size_t> ChooseEntry(const std::string& text,
                                         const std::vector<std::string>& entries) override {
    entry_requests.push_back({text, entries});
    // An empty queue means index 0, even when `entries` is empty; a queued nullopt is the way to
    // play a cancel.
    if (entry_answers.empty()) return std::size_t{0};
    const std::optional<std::size_t> answer = entry_answers.front();
    entry_answers.pop_front();
    return answer;
  }
  void WinHelp(const std::string& help_file, HelpCommand command, std::uint32_t data) override {
    help.push_back({help_file, command, data});
  }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : messages) texts.push_back(m.text);
    return texts;
  }

  std::deque<MessageAnswer> answers;
  // Answers of the lists (the first entry when the queue is empty; nothing
  // for キャンセル).
  std::deque<std::optional<std::size_t>> entry_answers;
  std::vector<RecordedEntryRequest> entry_requests;
  std::vector<RecordedMessage> messages;
  std::vector<bool> busy_when_shown;
  std::vector<bool> busy_calls;
  int busy_depth = 0;
  std::vector<RecordedHelp> help;
  ScreenSize screen{1024 * 15, 768 * 15};
};

}  // namespace mirn::testing
