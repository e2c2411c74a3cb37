#include "dialogs/frm_item.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QProxyStyle>

#include "widgets/dialog_modality.h"
#include "widgets/command_button.h"
#include "widgets/cp932_text.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"
#include "widgets/window_bounds.h"
#include "core/platform/help_requests.h"
#include "core/items/item_texts.h"
#include "core/text/number_forms.h"
#include "core/platform/command_memory.h"

namespace mirn {

// The name boxes draw their insertion point with the width this style gives,
// so the caret keeps the shape of the typing mode in every row.
class CaretStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return width;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
  int width = 1;
};

namespace {

// The template row's design sizes, in twips.
constexpr int kCaptionWidth = 1035, kCaptionHeight = 315;
constexpr int kPanelWidth = 1815, kPanelHeight = 375;
constexpr int kRowsPerColumn = 11;
constexpr int kOkNoteHeight = 600;

// The caret of insert mode, in pixels.
constexpr int kInsertCaretWidth = 2;

}  // namespace

FrmItem::FrmItem(SharedData& data, Desktop& desktop, TextList& items, const TextList& fields,
                 QWidget* parent)
    : NoCancelDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      data_(data),
      desktop_(desktop),
      items_(items),
      fields_(fields),
      item_count_(items.Count() > 0 ? items.Count() - 1 : 0),
      caret_style_(new CaretStyle) {
  setObjectName("frmItem");
  MakeModalToOwner(*this);
  setWindowTitle(QString::fromUtf8("書式"));
  // The design's 5115 twips and, under the rows, what OK will do.
  resize(TwipsSize(7395, 5115 + kOkNoteHeight));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kPanelGrey);
  setPalette(colours);

  auto* label2 = new QLabel(QString::fromUtf8("項目名称を１０バイト以内で設定してください。"), this);
  label2->setObjectName("Label2");
  label2->setFont(MsGothic(10.5));
  label2->setGeometry(TwipsRect(360, 0, 5355, 255));
  label3_ = new QLabel(this);
  label3_->setObjectName("Label3");
  label3_->setFont(MsGothic(10.5));
  label3_->setGeometry(TwipsRect(6240, 0, 1095, 315));
  label3_->installEventFilter(this);

  QPushButton* ok = AddCommandButton(this, "CmdOKButton", "OK", QRect(6180, 300, 1035, 435));
  QPushButton* cancel =
      AddCommandButton(this, "CmdCanselButton", "ｷｬﾝｾﾙ", QRect(6180, 780, 1035, 435));
  QPushButton* standard =
      AddCommandButton(this, "CmdDefSetButton", "標準", QRect(6180, 1260, 1035, 435));
  QPushButton* help =
      AddCommandButton(this, "CmdHelpButton", "ﾍﾙﾌﾟ(&H)", QRect(6180, 1740, 1035, 435));
  // Its commands end with "メモリが足りません。" when memory runs out.
  connect(ok, &QPushButton::clicked, this, WithinMemory(desktop_, [this] { cmdOkButtonClick(); }));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(standard, &QPushButton::clicked, this,
          WithinMemory(desktop_, [this] { cmdDefSetButtonClick(); }));
  connect(help, &QPushButton::clicked, this, &FrmItem::cmdHelpButtonClick);

  // OK gives every named row's item the column of its number: the dialog
  // says so, and which items that moves, before it is pressed.
  auto* ok_note = new QLabel(QString::fromStdString(ItemNamesOkNote(items_, fields_)), this);
  ok_note->setObjectName("LblOkNote");
  ok_note->setWordWrap(true);
  ok_note->setTextFormat(Qt::PlainText);
  ok_note->setGeometry(TwipsRect(180, 5115, 7035, kOkNoteHeight - 60));

  // Opening.
  CenterWindowOnScreen(*this, desktop_);
  arrangeRows();
  for (std::size_t i = 1; i <= kItemNameRows; ++i) {
    const bool shown = i <= item_count_;
    label1_[i]->setVisible(shown);
    panel3d2_[i]->setVisible(shown);
    txt_item_name_[i]->setVisible(shown);
    if (shown) {
      original_names_[i] = ItemName(items_.Text(i - 1));
      txt_item_name_[i]->setText(FromCp932(original_names_[i]));
    }
  }
  overwrite_mode_ = true;
  label3_->setText(QString::fromUtf8("上書き"));
  current_row_ = 1;
  setModeCaret();
  txt_item_name_[1]->setSelection(0, 1);
}

FrmItem::~FrmItem() {
  // The boxes go before the style they draw with.
  for (ItemNameEdit* box : txt_item_name_) delete box;
  delete caret_style_;
}

void FrmItem::arrangeRows() {
  // Row 0 is the template from which every row is made; it stays hidden.
  const QRect caption0(120, 300, kCaptionWidth, kCaptionHeight);
  const QRect panel0(120 + kCaptionWidth, 300, kPanelWidth, kPanelHeight);
  const int column_pitch = kCaptionWidth + kPanelWidth + 120;
  const int row_pitch = kPanelHeight + 60;

  auto make_row = [this](std::size_t i, const QRect& caption, const QRect& panel) {
    label1_[i] = new QLabel(this);
    label1_[i]->setObjectName(QString("Label1_%1").arg(i));
    label1_[i]->setGeometry(TwipsRect(caption.x(), caption.y(), caption.width(), caption.height()));
    panel3d2_[i] = new Panel3D(this, "Panel3D2", panel, Qt::white);
    panel3d2_[i]->setObjectName(QString("Panel3D2_%1").arg(i));
    txt_item_name_[i] = new ItemNameEdit(this, i, panel3d2_[i]);
    txt_item_name_[i]->setObjectName(QString("txtItemName_%1").arg(i));
    txt_item_name_[i]->setFont(MsGothic(10.5));
    txt_item_name_[i]->setFrame(false);
    txt_item_name_[i]->setStyle(caret_style_);
    // Placed inside its panel, as the template's box sits in its own.
    txt_item_name_[i]->setGeometry(Px(30), Px(30), Px(panel.width() - 60), Px(panel.height() - 60));
  };
  make_row(0, caption0, panel0);
  label1_[0]->hide();
  panel3d2_[0]->hide();

  std::size_t r = 0, c = 0;
  for (std::size_t i = 1; i <= kItemNameRows; ++i) {
    if (++r > kRowsPerColumn) {
      ++c;
      r = 1;
    }
    const int dx = static_cast<int>(c) * column_pitch + 60;
    const int dy = row_pitch * static_cast<int>(r - 1);
    make_row(i, caption0.translated(dx, dy), panel0.translated(dx, dy));
    label1_[i]->setText(QString::fromUtf8("項目名") +
                        QString::fromStdString(FormatTwoDigits(static_cast<std::int64_t>(i))));
  }
  setTabOrder(txt_item_name_[1], txt_item_name_[2]);
  for (std::size_t i = 2; i < kItemNameRows; ++i) {
    setTabOrder(txt_item_name_[i], txt_item_name_[i + 1]);
  }
}

int FrmItem::caretWidth() const { return caret_style_->width; }

void FrmItem::setModeCaret() {
  // The average character of the default font, as the caret of overwrite mode.
  caret_style_->width = overwrite_mode_ ? QFontMetrics(QApplication::font()).averageCharWidth()
                                        : kInsertCaretWidth;
  for (std::size_t i = 1; i <= kItemNameRows; ++i) txt_item_name_[i]->update();
}

void FrmItem::switchMode() {
  const std::size_t remembered = current_row_;
  overwrite_mode_ = !overwrite_mode_;
  label3_->setText(QString::fromUtf8(overwrite_mode_ ? "上書き" : "挿入"));
  setModeCaret();
  if (txt_item_name_[remembered]->isVisible()) {
    txt_item_name_[remembered]->setFocus(Qt::OtherFocusReason);
  }
}

void FrmItem::enterPressed(std::size_t row) {
  const std::size_t target = RowAfterEnter(row, data_.SrcFieldCount(), item_count_);
  if (target == row) return;
  // The whole name is selected with the caret at its start, so that what is
  // typed next replaces the name: Enter, type, Enter renames row after row.
  ItemNameEdit* box = txt_item_name_[target];
  box->setFocus(Qt::OtherFocusReason);
  const int length = static_cast<int>(box->text().size());
  box->setSelection(length, -length);
}

void FrmItem::rowLostFocus(std::size_t row) { current_row_ = row; }

bool FrmItem::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && current_row_ <= item_count_) {
    txt_item_name_[current_row_]->setFocus(Qt::ActiveWindowFocusReason);
  }
  return NoCancelDialog::event(event);
}

bool FrmItem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label3_ && event->type() == QEvent::MouseButtonPress) {
    switchMode();
    return true;
  }
  return NoCancelDialog::eventFilter(watched, event);
}

void FrmItem::cmdOkButtonClick() {
  std::vector<RowText> rows;
  for (std::size_t i = 1; i <= std::min(item_count_, kItemNameRows); ++i) {
    // A row the user did not edit keeps its bytes exactly, also bytes that
    // CP932 does not define and that showing them could not carry back.
    const QString text = txt_item_name_[i]->text();
    rows.push_back(text == FromCp932(original_names_[i]) ? RowText(original_names_[i])
                                                         : ToCp932(text));
  }
  column_changes_ = ConfirmItemNames(rows, items_, fields_, desktop_);
  accept();
}

void FrmItem::cmdDefSetButtonClick() {
  for (std::size_t i = 1; i <= kItemNameRows; ++i) {
    txt_item_name_[i]->setText(FromCp932(kDefaultItemNames[i - 1]));
  }
}

void FrmItem::cmdHelpButtonClick() {
  ShowHelpContext(data_.AppDir, kItemNameHelpContext, desktop_);
}

ItemNameEdit::ItemNameEdit(FrmItem* dialog, std::size_t row, QWidget* parent)
    : QLineEdit(parent), dialog_(dialog), row_(row) {}

void ItemNameEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  const bool character = !typed.isEmpty() && (typed[0].isPrint() || typed[0] == '\b' ||
                                              typed[0] == '\r' || typed[0] == '\n');
  // The typed key replaces the character after the insertion point.
  if (character) selectOverwritten(1);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    dialog_->enterPressed(row_);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void ItemNameEdit::selectOverwritten(int count) {
  const bool whole_name_selected = hasSelectedText() && selectedText() == text();
  if (!dialog_->overwrite_mode_ || whole_name_selected) return;
  const int start = hasSelectedText() ? selectionStart() : cursorPosition();
  // Characters, not UTF-16 units: a character beyond the BMP takes two.
  const QString name = text();
  int end = start;
  for (int i = 0; i < count && end < name.size(); ++i) {
    end += name[end].isHighSurrogate() && end + 1 < name.size() ? 2 : 1;
  }
  if (end == start) {
    deselect();
    setCursorPosition(start);
  } else {
    setSelection(start, end - start);
  }
}

void ItemNameEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (dialog_->overwrite_mode_ && !(hasSelectedText() && selectedText() == text())) {
    if (!event->commitString().isEmpty() && event->replacementLength() == 0) {
      // What is committed replaces as many characters as it holds.
      selectOverwritten(static_cast<int>(event->commitString().toUcs4().size()));
    } else if (hasSelectedText()) {
      // Composing replaces nothing yet: the characters go when it is committed.
      const int start = selectionStart();
      deselect();
      setCursorPosition(start);
    }
  }
  QLineEdit::inputMethodEvent(event);
}

void ItemNameEdit::focusOutEvent(QFocusEvent* event) {
  // Leaving the window is not leaving the row.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
    dialog_->rowLostFocus(row_);
  }
  QLineEdit::focusOutEvent(event);
}

}  // namespace mirn
