/*
 * Edits one item's making and shows what the shown record yields with it. The constructor fills
 * the controls from the given making and connects them to update(). That method reads them back
 * through making(), which gives a complete making or nothing, and this one answer decides the OK
 * button, the error line and the result line. Choosing a source field only edits the column text,
 * so it takes the same path as typing.
 */
#include "dialogs/frm_making.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "widgets/cp932_text.h"
#include "widgets/dialog_modality.h"
#include "widgets/fonts.h"

namespace mirn {
namespace {

// A step's box is named after the step: "ChkPostal7" for postal7.
QString StepBoxName(const char* step_name) {
  QString name = QString::fromUtf8(step_name);
  name[0] = name[0].toUpper();
  return "Chk" + name;
}

}  // namespace

FrmMaking::FrmMaking(const ItemMaking& making, const std::string& name, const TextList& fields,
                     std::string record, Splitting splitting, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      record_(std::move(record)),
      splitting_(splitting) {
  setObjectName("FrmMaking");
  MakeModalToOwner(*this);
  setWindowTitle(QString::fromUtf8(kMakingCaption));
  setFont(MsGothic(10.5));

  auto* layout = new QVBoxLayout(this);
  auto* item = new QLabel(QString::fromUtf8("項目: ") + FromCp932(name).trimmed(), this);
  item->setObjectName("LblItemName");
  layout->addWidget(item);

  auto* form = new QFormLayout();
  columns_ = new QLineEdit(QString::fromStdString(ColumnsText(making.columns)), this);
  columns_->setObjectName("TxtColumns");
  columns_->setToolTip(QString::fromUtf8("列の番号を + でつなぎます (例: 1+2)"));
  auto* columns_label = new QLabel(QString::fromUtf8("列(&C):"), this);
  columns_label->setBuddy(columns_);
  form->addRow(columns_label, columns_);

  fields_ = new QListWidget(this);
  fields_->setObjectName("LstFields");
  fields_->setToolTip(QString::fromUtf8("ダブルクリックか Enter で列を加えます"));
  // The last entry of the list is left out: a count of 4 adds entries 0 to 2. Writing i + 1 rather
  // than Count() - 1 keeps an empty list from wrapping round to a huge unsigned bound.
  for (std::size_t i = 0; i + 1 < fields.Count(); ++i) {
    fields_->addItem(FromCp932(fields.Text(i)));
  }
  auto* fields_label = new QLabel(QString::fromUtf8("元の列(&F):"), this);
  fields_label->setBuddy(fields_);
  form->addRow(fields_label, fields_);

  join_ = new QComboBox(this);
  join_->setObjectName("CmbSeparator");
  // The entries stand in the order of SeparatorChoice, since the index is cast to and from that
  // enum; changing one order alone would pick the wrong separator.
  for (const char* choice : {"なし", "半角スペース", "全角スペース", "文字を指定"}) {
    join_->addItem(QString::fromUtf8(choice));
  }
  join_text_ = new QLineEdit(this);
  join_text_->setObjectName("TxtSeparator");
  const SeparatorChoice choice = ChoiceOfSeparator(making.separator);
  join_->setCurrentIndex(static_cast<int>(choice));
  if (choice == SeparatorChoice::kText) join_text_->setText(FromCp932(making.separator));
  auto* join_row = new QHBoxLayout();
  join_row->addWidget(join_);
  join_row->addWidget(join_text_);
  auto* join_label = new QLabel(QString::fromUtf8("区切り(&J):"), this);
  join_label->setBuddy(join_);
  form->addRow(join_label, join_row);
  layout->addLayout(form);

  for (std::size_t i = 0; i < kStepCount; ++i) {
    steps_[i] = new QCheckBox(QString::fromUtf8(kStepNames[i].caption), this);
    steps_[i]->setObjectName(StepBoxName(kStepNames[i].name));
    // A step is a bit mask within the making's steps. Box i belongs to kStepNames[i], and making()
    // relies on the same pairing.
    steps_[i]->setChecked((making.steps & kStepNames[i].step) != 0);
    layout->addWidget(steps_[i]);
  }

  result_ = new QLabel(this);
  result_->setObjectName("LblResult");
  // The value comes from a record, so text that looks like HTML has to show as it is.
  result_->setTextFormat(Qt::PlainText);
  layout->addWidget(result_);
  error_ = new QLabel(this);
  error_->setObjectName("LblError");
  error_->setStyleSheet("color: #c00000");
  layout->addWidget(error_);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  ok_ = new QPushButton(QString::fromUtf8("OK"), this);
  ok_->setObjectName("CmdOKButton");
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName("CmdCancelButton");
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // Connected after the starting values are in, so filling the controls runs no update(). The call
  // below sets the first state once ok_, error_ and result_ exist.
  connect(columns_, &QLineEdit::textChanged, this, &FrmMaking::update);
  connect(join_, &QComboBox::currentIndexChanged, this, &FrmMaking::update);
  connect(join_text_, &QLineEdit::textChanged, this, &FrmMaking::update);
  for (QCheckBox* box : steps_) connect(box, &QCheckBox::toggled, this, &FrmMaking::update);
  connect(fields_, &QListWidget::itemActivated, this, &FrmMaking::fieldChosen);
  fields_->installEventFilter(this);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  update();
  columns_->setFocus();
}

std::optional<ItemMaking> FrmMaking::making() const {
  const std::optional<std::string> columns_text = ToCp932(columns_->text());
  const std::optional<std::vector<std::size_t>> columns =
      columns_text ? ParseColumnsText(*columns_text) : std::nullopt;
  const std::optional<std::string> text = ToCp932(join_text_->text());
  if (!columns || !text) return std::nullopt;
  ItemMaking making;
  making.columns = *columns;
  making.separator = SeparatorOfChoice(static_cast<SeparatorChoice>(join_->currentIndex()), *text);
  // A separator that cannot join, such as one with a line break, also yields nothing, which keeps
  // OK disabled.
  if (!IsJoinSeparator(making.separator)) return std::nullopt;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    if (steps_[i]->isChecked()) making.steps |= kStepNames[i].step;
  }
  return making;
}

bool FrmMaking::eventFilter(QObject* watched, QEvent* event) {
  if (watched == fields_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Return is swallowed even with no current field; passed on, it could reach the default
      // button and accept the dialog.
      if (QListWidgetItem* item = fields_->currentItem()) fieldChosen(item);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FrmMaking::fieldChosen(QListWidgetItem* item) {
  // Rows count from 0, columns from 1: with "2+1" in the field, row 2 gives "2+1+3"; with an empty
  // field it gives "3". Setting the text emits textChanged, which runs update(). A column already
  // listed is added again.
  const QString column = QString::number(fields_->row(item) + 1);
  const QString text = columns_->text().trimmed();
  columns_->setText(text.isEmpty() ? column : text + "+" + column);
}

void FrmMaking::update() {
  join_text_->setEnabled(join_->currentIndex() == static_cast<int>(SeparatorChoice::kText));
  const std::optional<ItemMaking> made = making();
  ok_->setEnabled(made.has_value());
  if (!made) {
    // A pasted text may bring a line break along.
    const std::optional<std::string> separator = ToCp932(join_text_->text());
    // True for a separator that converts to CP932 but cannot join, and only while its field is
    // enabled. It takes precedence even when the columns are wrong too.
    const bool breaks = join_text_->isEnabled() && separator && !IsJoinSeparator(*separator);
    error_->setText(QString::fromUtf8(
        breaks ? "区切りに改行は使えません。"
               : "列は 1 から 99 の番号を + でつないでください。区切りはシフトJIS の文字だけです。"));
    result_->setText(QString::fromUtf8("結果:"));
    return;
  }
  error_->clear();
  result_->setText(QString::fromUtf8("結果: ") +
                   FromCp932(MadeValueOfRecord(record_, splitting_, *made)));
}

}  // namespace mirn
