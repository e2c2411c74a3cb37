/*
 * Shows one output line in a read-only, unwrapped text box, with missing values highlighted and a
 * red note above. showLine rebuilds the text on each call; resizeEvent widens the box and note
 * with the panel, using the right margin the constructor recorded.
 */
#include "assign/preview_panel.h"

#include <QResizeEvent>
#include <QTextCursor>

#include "widgets/cp932_text.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"

namespace mirn {

PreviewPanel::PreviewPanel(QWidget* parent, const QRect& twips)
    : Panel3D(parent, "PnlPreview", twips) {
  auto* title = new QLabel(QString::fromUtf8("書き込まれる行:"), this);
  title->setObjectName("LblPreviewTitle");
  title->setGeometry(TwipsRect(120, 45, 1800, 255));
  note_ = new QLabel(this);
  note_->setObjectName("LblPreviewNote");
  note_->setGeometry(TwipsRect(1920, 45, twips.width() - 2040, 255));
  note_->setStyleSheet("color: #c00000;");
  line_ = new QTextEdit(this);
  line_->setObjectName("TxtPreview");
  line_->setGeometry(TwipsRect(120, 315, twips.width() - 240, twips.height() - 375));
  line_->setReadOnly(true);
  line_->setLineWrapMode(QTextEdit::NoWrap);
  line_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  line_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  line_->setFont(MsGothic(10.5));
  line_->document()->setDocumentMargin(1);
  line_->setFocusPolicy(Qt::ClickFocus);  // the design's focus order stays as it is
  // QRect::right() is left + width - 1, hence the extra 1: a box at x 8, 584 wide, in a 600 pixel
  // panel gives 600 - 591 - 1 = 8.
  margin_right_ = Px(twips.width()) - line_->geometry().right() - 1;
}

void PreviewPanel::resizeEvent(QResizeEvent* event) {
  Panel3D::resizeEvent(event);
  line_->resize(width() - Px(120) - margin_right_, line_->height());
  note_->resize(width() - note_->x() - margin_right_, note_->height());
}

void PreviewPanel::showLine(const PreviewLine& preview) {
  line_->clear();
  QTextCursor cursor(line_->document());
  QTextCharFormat plain;
  QTextCharFormat marked;
  marked.setBackground(missingColor());
  marked.setForeground(QColor(192, 0, 0));
  const std::string_view line = preview.line;
  std::size_t at = 0;
  for (const PreviewValue& value : preview.values) {
    // Offsets are bytes of the CP932 line, and values must come in ascending order or open - at
    // would wrap. For "a","" with a missing value at begin 5, length 0, open is 4: four bytes go
    // in plain, two marked, and at becomes 6.
    if (!value.missing) continue;
    // The missing value's two quotes are marked.
    const std::size_t open = value.begin - 1;
    cursor.insertText(FromCp932(line.substr(at, open - at)), plain);
    cursor.insertText(FromCp932(line.substr(open, value.length + 2)), marked);
    at = open + value.length + 2;
  }
  cursor.insertText(FromCp932(line.substr(at)), plain);
  line_->moveCursor(QTextCursor::Start);
  note_->setText(QString::fromUtf8(PreviewNote(preview)));
}

}  // namespace mirn
