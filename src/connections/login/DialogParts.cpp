/*
 * Builds the labels, fields, check boxes, lists and buttons of the dialogs and gives them their
 * shared colours, fonts and sizes. Each maker creates the control with the given parent, which
 * owns it under Qt's rules, and returns it for further set-up. Buttons start at a fixed size and
 * get their final place when LayoutButtonsRight is called, which must come after their captions
 * and visibility are set.
 */
#include "connections/login/DialogParts.h"

#include "components/KELMButton/KELMButton.h"
#include "components/KELMCombobox/KELMCombobox.h"
#include "components/KELMEditButton/KELMEditButton.h"
#include "components/KELMRadioButton/KELMRadioButton.h"
#include "connections/login/LoginImages.h"
#include "platform/widgets/AdvGlowImageButton.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// The size is in pixels, not points, so text keeps its proportion to the pixel coordinates used
// for the controls.
QFont DialogFont(int PixelSize, bool Bold = false) {
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(PixelSize);
    F.setBold(Bold);
    return F;
}

} // namespace

QLabel* MakeLabel(QWidget* Parent, int X, int Y, QColor Color, int PixelSize, bool Bold) {
    auto* L = new QLabel(Parent);
    L->setFont(DialogFont(PixelSize, Bold));
    QPalette Pal = L->palette();
    Pal.setColor(QPalette::WindowText, Color);
    L->setPalette(Pal);
    L->move(X, Y);
    return L;
}

QLabel* PlaceLabel(QWidget* Parent, const char* Name, const QRect& At, QColor Color, int PixelSize,
                   bool Bold) {
    QLabel* L = MakeLabel(Parent, At.x(), At.y(), Color, PixelSize, Bold);
    L->setObjectName(QLatin1String(Name));
    // Replaces the position MakeLabel set and fixes the size, so the label does not follow its
    // text.
    L->setGeometry(At);
    return L;
}

TKELMEditButton* MakeEdit(QWidget* Parent, int X, int Y, int Width, bool WithButton) {
    auto* E = new TKELMEditButton(Parent);
    E->setGeometry(X, Y, Width, TKELMEditButton::FixedHeight);
    TKELMAppearance& A = E->Appearance();
    // Control colours are written blue, green, red, so tcDialogAccent 0xE1844C is #4C84E1. The
    // greys here read the same both ways.
    A.SetBackgroundColor(0xFBFBFB);
    A.SetHoverBackgroundColor(0xFBFBFB);
    A.SetActiveBackgroundColor(clWhite);
    A.SetBorderColor(0xD9D9D9);
    A.SetActiveBorderColor(tcDialogAccent);
    E->SetFont(DialogFont(13));
    E->SetEmptyTextColor(0xA3A3A3);
    if (!WithButton) {
        E->SetShowButton(false);
        E->SetCanClickButton(false);
        E->Button()->hide(); // without pictures it would be an empty box
    }
    return E;
}

TKELMRadioButton* MakeCheckBox(QWidget* Parent, int X, int Y, const QString& Caption) {
    auto* C = new TKELMRadioButton(Parent);
    C->SetStyle(bsCheck);
    // The control is given a pointer to the shared list, which lives until the program ends and so
    // outlasts it.
    C->SetImages(&CheckBoxImages());
    C->SetImageIndexes(TKELMRadioButtonImageIndexes::CheckBoxLayout());
    C->Appearance().SetAll({clWhite, clWhite, clWhite, clWhite, clWhite});
    C->SetTransparent(true);
    C->SetLayout(blGlyphLeftAdjusted);
    C->SetWordWrap(false);
    C->setFont(DialogFont(12));
    C->move(X, Y);
    if (!Caption.isEmpty())
        C->SetCaption(Caption);
    return C;
}

TKELMCombobox* MakeCombo(QWidget* Parent, int X, int Y, int Width, const QStringList& Items) {
    auto* C = new TKELMCombobox(Parent);
    C->move(X, Y);
    C->resize(Width, C->height());
    C->Appearance().SetActiveBorderColor(tcDialogAccent);
    // Enter in a list presses the window's main button, as in every other field; moving on like Tab
    // would spend the first Enter after the typing.
    C->SetReturnTab(false);
    if (!Items.isEmpty())
        C->SetItems(Items);
    return C;
}

TKELMButton* MakeButton(QWidget* Parent, bool Primary) {
    auto* B = new TKELMButton(Parent);
    // Automatic sizing is off so that the size here and the one LayoutButtonsRight sets are kept.
    B->SetAutoWidthFromText(false);
    B->SetAutoHeightFromText(false);
    B->resize(75, 28);
    if (Primary) {
        for (TKELMButtonFill* Fill : {&B->ButtonSettings().FillDefault(), &B->ButtonSettings().FillHover(),
                                      &B->ButtonSettings().FillPressed()}) {
            Fill->SetBorderColor(tcDialogAccent);
            Fill->SetColor(tcDialogAccent);
            Fill->SetColorTo(tcDialogAccent);
            Fill->SetColorMirror(tcDialogAccent);
            Fill->SetColorMirrorTo(tcDialogAccent);
            Fill->SetFontColor(clWhite);
        }
        // Overrides two of the colours the loop has just set, so it must follow it. Under the
        // pointer the fill is the darker #3A70D2, while border and mirror colours stay the accent.
        B->ButtonSettings().FillHover().SetColor(0xD2703A);
        B->ButtonSettings().FillHover().SetColorTo(0xD2703A);
    }
    return B;
}

// For a bar 400 wide, Right starts at 395. A caption 40 wide needs 64, is raised to 75 and sits at
// 320; the next button then ends at 315.
void LayoutButtonsRight(QWidget* Bar, const QList<TKELMButton*>& RightToLeft, int MinWidth) {
    int Right = Bar->width() - 5;
    for (TKELMButton* B : RightToLeft) {
        // Hidden buttons take no space. Visibility is asked relative to the bar, so this also
        // works before the window is shown.
        if (!B->isVisibleTo(Bar))
            continue;
        const int Text = QFontMetrics(B->Caption().Font()).horizontalAdvance(B->ButtonSettings().Text());
        const int Width = std::max(MinWidth, Text + 24);
        B->setGeometry(Right - Width, (Bar->height() - B->height()) / 2, Width, B->height());
        B->Caption().SetLocation(cpCenterCenter);
        Right -= Width + 5;
    }
}
