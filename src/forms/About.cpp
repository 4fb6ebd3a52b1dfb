// SPDX-License-Identifier: MIT
#include "forms/About.h"

#include <QMouseEvent>
#include <QUrl>

#include "core/skin.h"
#include "forms/Kestrova_main.h"
#include "system/shell.h"

const QString TAboutForm::kMailAddress = QStringLiteral("kestrova@example.org");

namespace {

const QColor kLinkColor(0, 0, 255);
const QColor kLinkHoverColor(128, 0, 128);

// The panel's labels show the panel through them, like the logo does.
QLabel* PanelLabel(QWidget* panel, int left, int top, const QString& text) {
  QLabel* label = MakeLabel(panel, left, top, text);
  label->setAutoFillBackground(false);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TAboutForm::TAboutForm(TMainForm* mainForm) : QDialog(mainForm), main_(mainForm) {
  setAttribute(Qt::WA_DeleteOnClose);
  BuildControls();
  if (main_->CurrentLanguage() == InterfaceLanguage::English) {
    SetLabelText(Label3, QStringLiteral("The Kestrova team"));
    SpeedButtonHelp->setText(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("About"));
  } else {
    SetLabelText(Label3, QStringLiteral("Команда Кестрова"));
    SpeedButtonHelp->setText(QStringLiteral("Помощь"));
    setWindowTitle(QStringLiteral("О Программе"));
  }
  KeepAuthorLineInside();
}

// The system font may be wider than the one the places were chosen for: rather than run past
// the panel's edge, the sign and the author line move left together.
void TAboutForm::KeepAuthorLineInside() {
  const int overflow = Label3->geometry().right() - (Panel->contentsRect().right() - 1);
  if (overflow <= 0) return;
  Label3->move(Label3->x() - overflow, Label3->y());
  Label2->move(Label2->x() - overflow, Label2->y());
}

void TAboutForm::BuildControls() {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFont(WindowFont());
  setFixedSize(297, 193);
  // Moves without a button pressed reach only the widgets that ask for them; the link, the
  // panel and the dialog do, the logo, the other labels and the buttons do not.
  setMouseTracking(true);

  Shape1 = MakeShape(this, QRect(26, 160, 107, 22), kFrameGrey);
  SpeedButtonA_Ok = MakeButton(this, QRect(27, 161, 105, 20));
  SpeedButtonA_Ok->setText(QStringLiteral("OK"));
  connect(SpeedButtonA_Ok, &QAbstractButton::clicked, this, &TAboutForm::SpeedButtonA_OkClick);
  Shape7 = MakeShape(this, QRect(164, 160, 107, 22), kFrameGrey);
  SpeedButtonHelp = MakeButton(this, QRect(165, 161, 105, 20));
  connect(SpeedButtonHelp, &QAbstractButton::clicked, this, &TAboutForm::SpeedButtonHelpClick);

  Panel = new QFrame(this);
  Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel->setLineWidth(1);
  Panel->setGeometry(8, 8, 281, 137);
  Panel->setMouseTracking(true);
  Panel->installEventFilter(this);

  Image1 = new QLabel(Panel);
  Image1->setPixmap(QPixmap::fromImage(DrawAboutLogo()));
  Image1->move(26, 6);
  Image1->adjustSize();

  Label1 = PanelLabel(Panel, 10, 86, QStringLiteral("Kestrova " KESTROVA_VERSION));
  Label2 = PanelLabel(Panel, 159, 83, QStringLiteral("\u00A9"));
  Label3 = PanelLabel(Panel, 175, 86, QString());

  LabelEmail = PanelLabel(Panel, 0, 110, QStringLiteral("e-mail: ") + kMailAddress);
  LabelEmail->setCursor(Qt::PointingHandCursor);
  LabelEmail->setMouseTracking(true);
  // A label passes the moves it does not use on to its parent, which would undo the look.
  LabelEmail->setAttribute(Qt::WA_NoMousePropagation);
  LabelEmail->installEventFilter(this);
  SetLinkLook(kLinkColor, false);
}

// Centred in the panel in both looks, from the width the text has in this font: bold, it
// grows to both sides (the fixed places 65 and 46 centred it only in the font they were
// measured in).
void TAboutForm::SetLinkLook(const QColor& color, bool bold) {
  QPalette palette = LabelEmail->palette();
  palette.setColor(QPalette::WindowText, color);
  LabelEmail->setPalette(palette);
  QFont font = LabelEmail->font();
  font.setBold(bold);
  LabelEmail->setFont(font);
  LabelEmail->adjustSize();
  LabelEmail->move((Panel->width() - LabelEmail->width()) / 2, LabelEmail->y());
}

void TAboutForm::LabelEmailMouseMove() { SetLinkLook(kLinkHoverColor, true); }
void TAboutForm::PanelMouseMove() { SetLinkLook(kLinkColor, false); }
void TAboutForm::FormMouseMove() { SetLinkLook(kLinkColor, false); }

void TAboutForm::mouseMoveEvent(QMouseEvent* event) {
  FormMouseMove();
  event->accept();
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Panel && event->type() == QEvent::MouseMove) {
    PanelMouseMove();
    return true;
  }
  if (watched == LabelEmail) {
    switch (event->type()) {
      case QEvent::MouseMove:
        LabelEmailMouseMove();
        return true;
      case QEvent::MouseButtonPress:
        linkPressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        return true;
      case QEvent::MouseButtonRelease: {
        // A click is a press and a release on the link, as a button has it.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool click = linkPressed_ && mouse->button() == Qt::LeftButton &&
                           LabelEmail->rect().contains(mouse->position().toPoint());
        linkPressed_ = false;
        if (click) LabelEmailClick();
        return true;
      }
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutForm::LabelEmailClick() {
  Shell().OpenUrl(QUrl(QStringLiteral("mailto:") + kMailAddress));
  close();
}

void TAboutForm::SpeedButtonHelpClick() {
  // Found beside the executable (else where the package installed it), never through the
  // current directory, which is wherever the program happened to be started from.
  Shell().OpenUrl(QUrl::fromLocalFile(main_->System.Paths.ReadMePath));
  close();
}

void TAboutForm::SpeedButtonA_OkClick() { close(); }

ShellLauncher& TAboutForm::Shell() {
  return main_->System.Shell ? *main_->System.Shell : SystemShell();
}
