/*
 * Shows help pages from the program's Qt resources in a single browser window. A request is mapped
 * to a page name by pageFor(), loaded by showPage(), and the window is then brought to the front.
 * The contents button uses the same showPage(), while the back button works on the browser's own
 * history.
 */
#include "dialogs/help_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/windows/help_requests.h"

namespace mirn {
namespace {

const QString kPageRoot = QStringLiteral("qrc:/help/");
const QString kContentsPage = QStringLiteral("contents.html");

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("HelpWindow");
  setWindowTitle(QString::fromUtf8("Mirn ヘルプ"));
  resize(560, 520);

  auto* contents = new QPushButton(QString::fromUtf8("目次(&C)"), this);
  contents->setObjectName("HelpContentsButton");
  auto* back = new QPushButton(QString::fromUtf8("戻る(&B)"), this);
  back->setObjectName("HelpBackButton");
  // There is no history yet; backwardAvailable switches the button on and off from here on.
  back->setEnabled(false);
  text_ = new QTextBrowser(this);
  text_->setObjectName("HelpText");
  text_->setOpenLinks(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(text_);

  connect(contents, &QPushButton::clicked, this, [this] { showPage(kContentsPage); });
  connect(back, &QPushButton::clicked, text_, &QTextBrowser::backward);
  connect(text_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
}

QString HelpWindow::pageFor(HelpCommand command, std::uint32_t data) {
  switch (command) {
    case HelpCommand::kIndex: return kContentsPage;
    case HelpCommand::kHelpOnHelp: return QStringLiteral("howto.html");
    case HelpCommand::kQuit: return {};
    case HelpCommand::kContext:
      if (data == kAssignmentHelpContext) return QStringLiteral("assign.html");
      if (data == kItemNameHelpContext) return QStringLiteral("item_names.html");
      return kContentsPage;
  }
  // Reached only by a command value outside the cases above.
  return kContentsPage;
}

void HelpWindow::Request(const std::string& /*help_file*/, HelpCommand command,
                         std::uint32_t data) {
  // Handled before the page lookup, because pageFor() gives an empty name here and showPage()
  // would then load the bare root.
  if (command == HelpCommand::kQuit) {
    close();
    return;
  }
  showPage(pageFor(command, data));
  show();
  raise();
  activateWindow();
}

// Only the last part of the address, without the resource root; empty until a page has been set.
QString HelpWindow::currentPage() const { return text_->source().fileName(); }

void HelpWindow::showPage(const QString& page) { text_->setSource(QUrl(kPageRoot + page)); }

}  // namespace mirn
