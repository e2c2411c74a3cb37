/*
 * Shows one destination line in a read-only, unwrapped text box under a title and a red note.
 * showKind words the title for the destination kind and shifts the note to fit, while showLine
 * fills the box and the note from a PreviewLine. Both showKind and resizeEvent lay out against the
 * right margin measured once in the constructor.
 */
#include "assign/preview_panel.h"

#include <QResizeEvent>
#include <QTextCursor>
#include <algorithm>

#include "widgets/cp932_text.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"

namespace mirn {

PreviewPanel::PreviewPanel(QWidget* parent, const QRect& twips)
    : Panel3D(parent, "PnlPreview", twips) {
  title_ = new QLabel(QString::fromUtf8("書き込まれる行:"), this);
  title_->setObjectName("LblPreviewTitle");
  title_->setGeometry(TwipsRect(120, 45, 1800, 255));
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
  // QRect::right() is x + width - 1, hence the further 1: in a panel 600 pixels wide, a line at x
  // 8 with width 584 has right() 591 and leaves a margin of 8.
  margin_right_ = Px(twips.width()) - line_->geometry().right() - 1;
}

void PreviewPanel::resizeEvent(QResizeEvent* event) {
  Panel3D::resizeEvent(event);
  line_->resize(width() - Px(120) - margin_right_, line_->height());
  // Measured from the note's current x, since showKind may have moved it.
  note_->resize(width() - note_->x() - margin_right_, note_->height());
}

void PreviewPanel::showKind(DestKind kind) {
  QString title = QString::fromUtf8("書き込まれる行:");
  if (kind == DestKind::kVcard30 || kind == DestKind::kVcard21) {
    title = QString::fromUtf8("書き込まれるカード (%1):")
                .arg(QString::fromUtf8(DestKindName(kind).data(),
                                       static_cast<int>(DestKindName(kind).size())));
  } else if (kind != DestKind::kMrs) {
    title = QString::fromUtf8("書き込まれる行 (%1):")
                .arg(QString::fromUtf8(DestKindName(kind).data(),
                                       static_cast<int>(DestKindName(kind).size())));
  }
  // An unchanged title needs no new layout. Past this point the text is set first, because
  // sizeHint must measure the new title.
  if (title == title_->text()) return;
  title_->setText(title);
  // A longer title moves the note along.
  const int width = std::max(Px(1800), title_->sizeHint().width());
  title_->resize(width, title_->height());
  const int note_x = title_->x() + width + Px(120);
  // A long title in a narrow panel can leave less than nothing, so the width stops at 0.
  note_->setGeometry(note_x, note_->y(), std::max(0, this->width() - note_x - margin_right_),
                     note_->height());
}

// Copies the line in pieces, plain up to each missing value and marked over it. Values with a
// place must come in ascending order, as `at` only moves forward. For "a","","b" the missing value
// has begin 5 and length 0: open is 4, bytes 0 to 3 go in plain, bytes 4 and 5 marked, and the
// rest follows from 6.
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
    // A card's values have no place of their own: the note names them.
    if (!value.missing || value.begin == kNoPlace) continue;
    // The missing value's two quotes are marked.
    const std::size_t open = value.begin - 1;
    // Places are byte offsets in the CP932 line, so it is cut before conversion; a double-byte
    // character becomes one QChar and would shift them.
    cursor.insertText(FromCp932(line.substr(at, open - at)), plain);
    cursor.insertText(FromCp932(line.substr(open, value.length + 2)), marked);
    at = open + value.length + 2;
  }
  cursor.insertText(FromCp932(line.substr(at)), plain);
  line_->moveCursor(QTextCursor::Start);
  note_->setText(QString::fromUtf8(PreviewNote(preview)));
}

}  // namespace mirn
