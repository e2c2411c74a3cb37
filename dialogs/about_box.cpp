/*
 * Builds a fixed-size white box whose controls are placed by hand in twips and converted to
 * pixels. The constructor does all the work: it sets up the window, adds the labels and icon,
 * calls the figures reader once and connects the OK button. ShowAboutBox makes a new box for each
 * call and runs it modally.
 */
#include "dialogs/about_box.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "widgets/dialog_modality.h"
#include "widgets/fonts.h"
#include "widgets/twips.h"
#include "widgets/window_bounds.h"
#include "core/about/about_lines.h"

namespace mirn {
namespace {

constexpr int kBoxWidthTwips = 6825;
constexpr int kBoxHeightTwips = 3390;

// Labels size themselves to their text in the running fonts; the twips give
// the top-left corner.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                 const QFont* font) {
  // The parent owns the label and deletes it with the box.
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  if (font != nullptr) label->setFont(*font);
  label->move(Px(left), Px(top));
  label->setText(text);
  // This comes last because the size depends on both the font and the text.
  label->adjustSize();
  return label;
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

AboutBox::AboutBox(QWidget* owner, Desktop& desktop, SystemFiguresReader read_figures)
    : NoCancelDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint) {
  setObjectName("about");
  MakeModalToOwner(*this);
  setWindowTitle(QString::fromUtf8("バージョン情報"));
  // The size is fixed before centring, which needs the final dimensions.
  setFixedSize(TwipsSize(kBoxWidthTwips, kBoxHeightTwips));
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  CenterWindowOnScreen(*this, desktop);

  auto* icon = new QLabel(this);
  icon->setObjectName("Image1");
  icon->setGeometry(TwipsRect(600, 240, 480, 480));
  // The pixmap is requested at the label's own size. Without an owner the label stays empty.
  if (owner != nullptr) icon->setPixmap(owner->windowIcon().pixmap(Px(480), Px(480)));

  // "System" and "Terminal" are asked for by name; the program's fixed-pitch
  // font stands in, keeping the colons of the information lines aligned.
  const QFont title_font = NamedFont("System", 13.5);
  const QFont info_font = NamedFont("Terminal", 12);
  AddLabel(this, "Label1", "MIRN", 1500, 180, &title_font);
  AddLabel(this, "Label2", "Version 1.00", 3420, 180, &title_font);
  AddLabel(this, "Label3", QString::fromUtf8(kAboutNotice), 1500, 600, nullptr);
  AddLabel(this, "Label4", "", 1500, 1020, nullptr);

  auto* line = new QFrame(this);
  line->setObjectName("Line1");
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // Two pixels high, starting one above the 1440 mark. The width is the difference of the
  // converted ends, so rounding cannot shift the right end away from Px(6540).
  line->setGeometry(Px(1500), Px(1440) - 1, Px(6540) - Px(1500), 2);

  // The reader is called unconditionally, so it must not be null.
  const AboutLines lines = FormatAboutLines(read_figures());
  // The five lines are 360 twips apart, from 1620 to 3060, within the height of 3390.
  AddLabel(this, "Label5", Utf8(lines.mode), 1500, 1620, &info_font);
  AddLabel(this, "Label8", Utf8(lines.coprocessor), 1500, 1980, &info_font);
  AddLabel(this, "Label6", Utf8(lines.memory), 1500, 2340, &info_font);
  AddLabel(this, "r0", Utf8(lines.system_resources), 1500, 2700, &info_font);
  AddLabel(this, "r1", Utf8(lines.gdi_user_resources), 1500, 3060, &info_font);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("Command1");
  ok->setGeometry(TwipsRect(5640, 180, 972, 432));
  // As the default button, OK also answers Enter.
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowAboutBox(QWidget* owner, Desktop& desktop, SystemFiguresReader read_figures) {
  // The box lives on the stack, so it and its controls are destroyed once the modal run returns;
  // the result is not used.
  AboutBox box(owner, desktop, read_figures);
  ExecModal(box);
}

}  // namespace mirn
