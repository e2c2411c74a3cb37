// The program's help viewer: one window of ours that shows the Japanese help
// pages shipped with the program (resources/help/), standing in for the
// platform's help viewer. It takes the requests the program makes of that
// viewer: the contents (HELP_INDEX), a context (HELP_CONTEXT 4000: the field
// assignment window and the named formats dialog; 6000: the item name
// editor; any other context: the contents), how to use help
// (HELP_HELPONHELP), and HELP_QUIT, which closes the window. There is one
// help book, Mirn.hlp, so the help file named by a request picks no page.
#pragma once

#include <QString>
#include <QWidget>

#include "widgets/help_viewer.h"

class QTextBrowser;

namespace mirn {

class HelpWindow : public QWidget, public HelpViewer {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  void Request(const std::string& help_file, HelpCommand command, std::uint32_t data) override;

  // The page a request shows ("contents.html", ...), or "" for HELP_QUIT.
  static QString pageFor(HelpCommand command, std::uint32_t data);

  // The page shown now.
  QString currentPage() const;

 private:
  void showPage(const QString& page);

  QTextBrowser* text_;
};

}  // namespace mirn
