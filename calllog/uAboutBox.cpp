/*
 * Builds the about dialog and the two helpers it uses: a label that acts as a link, and a painted
 * program picture that also serves as the window icon. The constructor places every child at fixed
 * coordinates inside a fixed-size client area, over a gradient panel that fills it. Clicking the
 * link label opens the label's own text as a web page. Close only hides the dialog, so the single
 * instance behind fmAboutBox can be shown again. showAboutBox is the way to show it: it ties the
 * box to a modal dialog, then restores, raises and activates it, and the first non-spontaneous
 * show centres it over the main window.
 */
#include "uAboutBox.h"
#include "fonts.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "core/besidemodal.h"
#include "core/guard.h"
#include "sitesettings.h"
#include "umain.h"
#include "umainhelp.h"
#include "widgets/gradientpanel.h"

// Null until it is assigned; showAboutBox does nothing while it is null.
TfmAboutBox* fmAboutBox = nullptr;

namespace {

constexpr int kClientWidth = 298;
constexpr int kClientHeight = 247;

// Makes a plain-text label in the dialog's font at a fixed place, so that no text is read as
// markup.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setTextFormat(Qt::PlainText);
  l->setFont(tahoma(11));
  l->setGeometry(place);
  return l;
}

}  // namespace

LaunchLabel::LaunchLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, Qt::blue);
  setPalette(p);
}

void LaunchLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The click counts only when the left button is released inside the label, so pressing and then
  // dragging off the label cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

QPixmap programPicture(int width, int height) {
  // A sheet of the call log with a telephone handset over it, drawn to scale.
  QPixmap picture(width, height);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  // The drawing is made in 53 by 49 units and scaled to the requested size: a 32 by 32 icon scales
  // by about 0.60 across and about 0.65 down.
  p.scale(width / 53.0, height / 49.0);
  p.setPen(QPen(QColor(70, 90, 130), 1.2));
  p.setBrush(QColor(250, 252, 255));
  p.drawRoundedRect(QRectF(6, 3, 34, 43), 3, 3);
  p.setPen(QPen(QColor(150, 180, 220), 1.4));
  for (int y = 11; y <= 39; y += 5) p.drawLine(QPointF(11, y), QPointF(35, y));
  QPainterPath handset;
  handset.moveTo(22, 30);
  handset.cubicTo(22, 17, 40, 12, 49, 22);
  p.setPen(QPen(QColor(20, 60, 140), 6, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(handset);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 60, 140));
  p.drawEllipse(QPointF(22, 32), 5.5, 4);
  p.drawEllipse(QPointF(48.5, 24.5), 4, 5.5);
  return picture;
}

TfmAboutBox::TfmAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("fmAboutBox");
  setWindowTitle(QStringLiteral("Quorrin") + QStringLiteral(" - About"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowIcon(QIcon(programPicture(32, 32)));
  setFont(tahoma(11));
  // The client area is fixed at 298 by 247, and every position set below assumes that size.
  setFixedSize(kClientWidth, kClientHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Shader1 = new velmor::GradientPanel(this);
  Shader1->setObjectName("Shader1");
  Shader1->setColors(QColor(240, 251, 255), QColor(192, 192, 192));
  Shader1->setSteps(100);
  layout->addWidget(Shader1);

  Panel1 = new QFrame(Shader1);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setGeometry(8, 8, 281, 205);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setGeometry(8, 8, 53, 49);
  ProgramIcon->setAlignment(Qt::AlignCenter);
  ProgramIcon->setPixmap(programPicture(53, 49));

  ProductName = label(Panel1, "ProductName", QStringLiteral("Quorrin"), QRect(72, 12, 200, 18));
  ProductName->setFont(tahoma(13, true));
  lblversion = label(Panel1, "lblversion", QString(), QRect(72, 34, 200, 16));
  Comments = label(Panel1, "Comments",
                   QStringLiteral("This program was designed to easily keep track of sales and/or "
                                  "support phone calls.  "),
                   QRect(8, 66, 265, 44));
  Comments->setWordWrap(true);
  Copyright = label(Panel1, "Copyright",
                    QStringLiteral("Copyright \u00a9 Brackwyn Daveradezer, Inc.\nAll rights reserved."),
                    QRect(8, 136, 265, 32));
  Copyright->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

  vg2LaunchLabel1 = new LaunchLabel(Panel1);
  vg2LaunchLabel1->setObjectName("vg2LaunchLabel1");
  vg2LaunchLabel1->setText(QString::fromUtf8(velmor::site::kProductPage));
  vg2LaunchLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  vg2LaunchLabel1->setGeometry(8, 174, 265, 18);
  velmor::guardedConnect(vg2LaunchLabel1, &LaunchLabel::clicked, this, &TfmAboutBox::vg2LaunchLabel1Click);

  btnClose = new QPushButton(QStringLiteral("Close"), Shader1);
  btnClose->setObjectName("btnClose");
  btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  // Centred across the box: (298 - 75) / 2 = 111.
  btnClose->setGeometry((kClientWidth - 75) / 2, 217, 75, 25);
  btnClose->setDefault(true);
  velmor::guardedConnect(btnClose, &QPushButton::clicked, this, [](TfmAboutBox* box, bool) { box->btnCloseClick(); });
}

void TfmAboutBox::vg2LaunchLabel1Click() { openWebPage(vg2LaunchLabel1->text()); }

void TfmAboutBox::btnCloseClick() { hide(); }

void TfmAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shows that come from the window system rather than from show() leave the position alone.
  if (event->spontaneous()) return;
  // Centred over the main window the first time; later shows keep the last place.
  if (!placed_ && fmmain) {
    // A rectangle the size of the box's frame is centred on the main window's frame centre, and
    // its top-left corner becomes the box's position.
    QRect place(QPoint(), frameGeometry().size());
    place.moveCenter(fmmain->frameGeometry().center());
    move(place.topLeft());
    placed_ = true;
  }
}

void showAboutBox(QWidget* over) {
  if (!fmAboutBox) return;
  velmor::tieToModalDialog(fmAboutBox, over);
  fmAboutBox->show();
  // show() alone does not restore a minimized box, so the box is restored before it is raised and
  // activated.
  if (fmAboutBox->isMinimized()) fmAboutBox->showNormal();
  fmAboutBox->raise();
  fmAboutBox->activateWindow();
}
