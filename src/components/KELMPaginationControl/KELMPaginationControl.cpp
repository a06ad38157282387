/*
 * Shows a centred row of page buttons between a previous and a next arrow. BuildPageLabels decides
 * which numbers and gaps appear, BuildNumberButtons creates one panel for each label, and
 * RelabelButtons gives the existing panels their page, text and colours before ArrangeButtons
 * sizes and centres the bar. A button's tag holds its page, or marks it as a gap or an arrow, and
 * clicks, hovering and painting all go by it. The current page and the page count are the shared
 * state: a click changes the page, reports it through OnPageChanged and refreshes both the numbers
 * and the arrows.
 */
#include "components/KELMPaginationControl/KELMPaginationControl.h"

#include <QPainter>

#include <algorithm>

void TKELMPaginationButtonSettings::Assign(const TKELMPaginationButtonSettings& Source) {
    SetNormal(Source.Normal());
    SetHover(Source.Hover());
    SetPressed(Source.Pressed());
    SetSelected(Source.Selected());
    SetDisabled(Source.Disabled());
    SetSelectedDisabled(Source.SelectedDisabled());
    SetNormalCaption(Source.NormalCaption());
    SetSelectedCaption(Source.SelectedCaption());
    SetDisabledCaption(Source.DisabledCaption());
    SetSelectedDisabledCaption(Source.SelectedDisabledCaption());
}

// Hover and pressed keep the normal caption colour; the selected and disabled states have their
// own. A state outside these cases leaves both outputs as they were passed in, so the caller must
// set them beforehand.
void TKELMPaginationButtonSettings::GetColors(TButtonsState State, TColor& FillColor,
                                              TColor& CaptionColor) const {
    switch (State) {
    case bsDefault:
        FillColor = FNormal, CaptionColor = FNormalCaption;
        break;
    case bsHover:
        FillColor = FHover, CaptionColor = FNormalCaption;
        break;
    case bsPressed:
        FillColor = FPressed, CaptionColor = FNormalCaption;
        break;
    case bsSelected:
        FillColor = FSelected, CaptionColor = FSelectedCaption;
        break;
    case bsDisabled:
        FillColor = FDisabled, CaptionColor = FDisabledCaption;
        break;
    case bsSelectedDisabled:
        FillColor = FSelectedDisabled, CaptionColor = FSelectedDisabledCaption;
        break;
    }
}

// Copies the two pictures but not PictureLeft and PictureTop, which the callers copy themselves.
void TKELMNavigationButtonImages::Assign(const TKELMNavigationButtonImages& Source) {
    ButtonPictureNormal.Assign(Source.ButtonPictureNormal);
    ButtonPictureDisabled.Assign(Source.ButtonPictureDisabled);
}

// The reference points into this object, so it is valid only as long as the object lives.
const TAdvGDIPPicture& TKELMNavigationButtonImages::GetPicture(TButtonsState State) const {
    return State == bsDisabled || State == bsSelectedDisabled ? ButtonPictureDisabled : ButtonPictureNormal;
}

// Gives every page when they fit, otherwise exactly M labels: the first page, the last page, and a
// run of numbers with a gap on one side or on both. ButtonCount relies on this length. With 11
// buttons and 20 pages, N is 7 and Half is 3: page 2 gives 1 to 9, a gap and 20; page 10 gives 1,
// a gap, 7 to 13, a gap and 20; page 18 gives 1, a gap and 12 to 20. No pages give an empty list.
QStringList BuildPageLabels(int MaxButtons, int PageCount, int CurrentPage) {
    QStringList Labels;
    const int P = PageCount;
    // Two gaps, the first and the last page and at least one number need five buttons.
    const int M = std::max(MaxButtons, 5);
    if (M >= P) {
        for (int Page = 1; Page <= P; ++Page)
            Labels << QString::number(Page);
        return Labels;
    }
    // An out-of-range page only moves the window to the nearest end; the caller's own value is not
    // changed.
    const int C = std::clamp(CurrentPage, 1, P);
    const int N = std::max(M - 4, 1);
    const int Half = N / 2;
    int First, Last;
    // Near an end the run reaches that end and takes the two places which the gap and the end page
    // would need, so the row keeps its length. It also keeps a gap from standing for a single
    // page: on page 6 of 20 the run of seven would start at 3, and the gap would hide only page 2.
    if (C <= Half + 3) {
        First = 1;
        Last = std::min(N + 2, P);
    } else if (C >= P - Half - 2) {
        First = std::max(P - N - 1, 1);
        Last = P;
    } else {
        // The run starts Half pages before the current one and at first reaches far to the right;
        // the loop below trims it to N numbers. For page 10 of 20 it begins as 7 to 18 and ends as
        // 7 to 13.
        First = C - Half;
        Last = P - 2;
    }
    if (First < 1) {
        Last += 1 - First;
        First = 1;
    }
    if (Last > P) {
        First -= Last - P;
        Last = P;
    }
    const bool Leading = First > 2;
    const bool Trailing = Last < P - 1;
    if (Leading && Trailing)
        while (Last - First + 1 > N) {
            if (Last - C < C - First)
                ++First;
            else
                --Last;
        }
    const QString Gap = QStringLiteral("...");
    if (Leading)
        Labels << QStringLiteral("1") << Gap;
    for (int Page = First; Page <= Last; ++Page)
        Labels << QString::number(Page);
    if (Trailing)
        Labels << Gap << QString::number(P);
    else if (Last < P)
        Labels << QString::number(P);
    return Labels;
}

TKELMNavigation::TKELMNavigation(QWidget* Parent) : TAdvSmoothPanel(Parent) {
    FButtonsContainer = new TAdvSmoothPanel(this);
    FButtonsContainer->Caption().SetLine(false);
    Caption().SetLine(false);
    FNumberButtonsCaption.SetLine(false);
}

TKELMNavigation::~TKELMNavigation() {
    // Deleting a child widget takes it off its parent, so the buttons are not deleted again when
    // the container goes.
    qDeleteAll(FButtonsList);
    FButtonsList.clear();
}

void TKELMNavigation::SetNumberButtonsCaption(const TAdvSmoothPanelCaption& Value) {
    FNumberButtonsCaption.Assign(Value);
    for (TAdvSmoothPanel* Button : FButtonsList) {
        // The button's text is saved and put back around Assign, so that each button keeps its
        // page number while it takes the new look.
        const QString Text = Button->Caption().Text();
        Button->Caption().Assign(Value);
        Button->Caption().SetText(Text);
    }
}

void TKELMNavigation::SetButtonsContainerPadding(const QMargins& Value) {
    FButtonsContainerPadding = Value;
    FButtonsContainer->SetPadding(Value);
}

// Deletes and recreates all number buttons, so pointers to the old ones must not be kept. The
// arrows, by contrast, take a new fill in place.
void TKELMNavigation::SetNumberButtonsFill(const TGDIPFill& Value) {
    FNumbersButtonsFill.Assign(Value);
    BuildNumberButtons();
}

void TKELMNavigation::SetNavigationButtonsFill(const TGDIPFill& Value) {
    FNavigationButtonFill.Assign(Value);
    for (TAdvSmoothPanel* Button : {FPrevButton, FNextButton})
        if (Button)
            Button->Fill().Assign(Value);
}

// The pictures and offsets are stored in any case; if the arrow does not exist yet, Loaded applies
// them when it creates it.
void TKELMNavigation::SetPrevButtonPictures(const TKELMNavigationButtonImages& Value) {
    FPrevButtonPictures.Assign(Value);
    FPrevButtonPictures.PictureLeft = Value.PictureLeft;
    FPrevButtonPictures.PictureTop = Value.PictureTop;
    if (FPrevButton) {
        FPrevButton->Fill().Picture().Assign(FPrevButtonPictures.ButtonPictureNormal);
        FPrevButton->Fill().SetPictureLeft(Value.PictureLeft);
        FPrevButton->Fill().SetPictureTop(Value.PictureTop);
    }
}

void TKELMNavigation::SetNextButtonPictures(const TKELMNavigationButtonImages& Value) {
    FNextButtonPictures.Assign(Value);
    FNextButtonPictures.PictureLeft = Value.PictureLeft;
    FNextButtonPictures.PictureTop = Value.PictureTop;
    if (FNextButton) {
        FNextButton->Fill().Picture().Assign(FNextButtonPictures.ButtonPictureNormal);
        FNextButton->Fill().SetPictureLeft(Value.PictureLeft);
        FNextButton->Fill().SetPictureTop(Value.PictureTop);
    }
}

// Creates the arrows from the settings stored so far. A second call returns at once, so the arrows
// are made and connected only once.
void TKELMNavigation::Loaded() {
    if (FPrevButton)
        return;
    FPrevButton = new TAdvSmoothPanel(this);
    FPrevButton->setObjectName(QStringLiteral("PrevPageButton"));
    // The tag must be set before the button is first painted, because PaintButtonState tells
    // arrows from number buttons by it.
    FPrevButton->SetTag(PrevTag);
    FNextButton = new TAdvSmoothPanel(this);
    FNextButton->setObjectName(QStringLiteral("NextPageButton"));
    FNextButton->SetTag(NextTag);
    SetupNavigationButton(FPrevButton, FPrevButtonPictures);
    SetupNavigationButton(FNextButton, FNextButtonPictures);
    FPrevButton->OnClick = [this](TAdvSmoothPanel* B) { PrevClick(B); };
    FNextButton->OnClick = [this](TAdvSmoothPanel* B) { NextClick(B); };
    FPrevButton->SetAlign(alLeft);
    FNextButton->SetAlign(alRight);
    ChangeNavigationEnableState();
    FButtonsContainer->Fill().Assign(Fill());
    FButtonsContainer->SetPadding(FButtonsContainerPadding);
    FButtonsContainer->SetAlign(alClient);
    FButtonsContainer->stackUnder(FPrevButton);
    BuildNumberButtons();
}

void TKELMNavigation::SetupNavigationButton(TAdvSmoothPanel* Button,
                                            const TKELMNavigationButtonImages& Pictures) {
    Button->Caption().SetLine(false);
    // The fill is assigned before the picture offsets, so that the offsets of Pictures are the
    // ones that remain.
    Button->Fill().Assign(FNavigationButtonFill);
    Button->Fill().SetPictureLeft(Pictures.PictureLeft);
    Button->Fill().SetPictureTop(Pictures.PictureTop);
    Button->OnMouseEnter = [this](TAdvSmoothPanel* B) {
        PaintButtonState(B, B->isEnabled() ? bsHover : bsDisabled);
    };
    Button->OnMouseLeave = [this](TAdvSmoothPanel* B) {
        PaintButtonState(B, B->isEnabled() ? bsDefault : bsDisabled);
    };
    Button->OnMouseDown = [this](TAdvSmoothPanel* B, Qt::MouseButton) { PaintButtonState(B, bsPressed); };
    Button->OnMouseUp = [this](TAdvSmoothPanel* B, Qt::MouseButton) { PaintButtonState(B, bsHover); };
    Button->resize(FButtonsWidth, FButtonsHeigth);
    Button->show();
}

// Does nothing until Loaded has made the arrows. On page 1 of 3 the previous arrow is off and the
// next one on; on page 3 it is the other way round.
void TKELMNavigation::ChangeNavigationEnableState() {
    if (!FPrevButton || !FNextButton)
        return;
    // Page 0 of 0 pages leaves both off.
    const bool PrevOn = FCurrentPage > 1;
    const bool NextOn = FCurrentPage < FPageCount;
    FPrevButton->setEnabled(PrevOn);
    PaintButtonState(FPrevButton, PrevOn ? bsDefault : bsDisabled);
    FNextButton->setEnabled(NextOn);
    PaintButtonState(FNextButton, NextOn ? bsDefault : bsDisabled);
}

// Does not call OnPageChanged, which is left to the click handlers. The value is stored as given,
// and a page outside the range leaves no button selected.
void TKELMNavigation::SetCurrentPage(int Value) {
    FCurrentPage = Value;
    RelabelButtons();
}

// Uses the same minimum of five as BuildPageLabels, so that there is one button for each label: a
// maximum of 11 gives 11 buttons for 20 pages and 4 for 4 pages. A negative page count gives 0.
int TKELMNavigation::ButtonCount() const {
    return std::max(std::min(std::max(FMaxPageButtonsCount, 5), FPageCount), 0);
}

void TKELMNavigation::SetPageCount(int Value) {
    FPageCount = Value;
    ChangeNavigationEnableState();
    // Comes before the hidden check because it may show the bar again: when the count goes from 1
    // to 5 with auto-hide on, the buttons still have to be brought up to date below.
    ApplyHideRule();
    if (isHidden())
        return;
    // With an unchanged number of buttons new labels are enough, for example when 20 pages become
    // 30 and 11 buttons stay.
    if (FButtonsList.size() == ButtonCount())
        RelabelButtons();
    else
        BuildNumberButtons();
}

void TKELMNavigation::SetAutoHide(bool Value) {
    FAutoHide = Value;
    if (Value)
        ApplyHideRule();
}

void TKELMNavigation::ApplyHideRule() {
    if (!FAutoHide)
        return;
    // With 0 or 1 page there is nothing to choose, so the bar goes; from 2 pages on it is shown.
    setVisible(FPageCount >= 2);
}

void TKELMNavigation::BuildNumberButtons() {
    qDeleteAll(FButtonsList);
    FButtonsList.clear();
    const int Count = ButtonCount();
    for (int I = 0; I < Count; ++I) {
        auto* Button = new TAdvSmoothPanel(FButtonsContainer);
        // The spacing is a left margin of each button, which is why SetCenterPosition counts it
        // once per button.
        Button->SetMargins(QMargins(FButtonsSpacing, 0, 0, 0));
        Button->resize(FButtonsWidth, FButtonsHeigth);
        Button->Caption().Assign(FNumberButtonsCaption);
        Button->Fill().Assign(FNumbersButtonsFill);
        Button->SetAlign(alLeft);
        // The handlers read the tag when they run, not when they are set up, because
        // RelabelButtons gives the same button other pages later.
        Button->OnClick = [this](TAdvSmoothPanel* B) { NumberClick(B); };
        // Only buttons of other pages react to the pointer.
        Button->OnMouseEnter = [this](TAdvSmoothPanel* B) {
            if (B->Tag() != FCurrentPage)
                PaintButtonState(B, bsHover);
        };
        Button->OnMouseLeave = [this](TAdvSmoothPanel* B) {
            if (B->Tag() != FCurrentPage)
                PaintButtonState(B, bsDefault);
        };
        Button->OnMouseDown = [this](TAdvSmoothPanel* B, Qt::MouseButton) {
            if (B->Tag() != FCurrentPage)
                PaintButtonState(B, bsPressed);
        };
        Button->OnMouseUp = [this](TAdvSmoothPanel* B, Qt::MouseButton) {
            if (B->Tag() != FCurrentPage)
                PaintButtonState(B, bsPressed);
        };
        PaintButtonState(Button, bsDefault);
        Button->show();
        FButtonsList.append(Button);
    }
    // Until this call the new buttons have neither a page nor a text.
    RelabelButtons();
}

void TKELMNavigation::RelabelButtons() {
    if (isHidden())
        return;
    const QStringList Labels = BuildPageLabels(FMaxPageButtonsCount, FPageCount, FCurrentPage);
    for (int I = 0; I < FButtonsList.size(); ++I) {
        TAdvSmoothPanel* Button = FButtonsList.at(I);
        // Each button is first reset to enabled and default, since it may have been a gap or the
        // current page under the previous labels.
        Button->setEnabled(true);
        PaintButtonState(Button, bsDefault);
        const QString Label = I < Labels.size() ? Labels.at(I) : QString();
        bool IsNumber = false;
        // The conversion fails for the dots, and also for the empty text used when there are more
        // buttons than labels; both are then treated as gaps.
        const int Page = Label.toInt(&IsNumber);
        if (IsNumber) {
            Button->SetTag(Page);
            Button->Caption().SetText(Label);
            if (Page == FCurrentPage)
                PaintButtonState(Button, bsSelected);
        } else {
            Button->SetTag(GapTag);
            Button->Caption().SetText(QStringLiteral("..."));
            // A disabled gap takes no clicks.
            Button->setEnabled(false);
        }
    }
    ArrangeButtons();
}

// Sizes the buttons to their numbers and then centres the bar. With a base width of 24, page 99
// gets 24, page 100 gets 32 and page 1000 gets 38. The sum of the widths must be complete before
// SetCenterPosition, which uses it.
void TKELMNavigation::ArrangeButtons() {
    QWidget* Owner = parentWidget();
    // Taken before the bar moves: the parent has to repaint the area that the bar may leave
    // behind.
    const QRect OldBounds = geometry();
    setUpdatesEnabled(false);
    FTotalNumbersButtonWidth = 0;
    for (TAdvSmoothPanel* Button : FButtonsList) {
        int Width = FButtonsWidth;
        if (Button->Tag() >= 100)
            Width += 8;
        if (Button->Tag() >= 1000)
            Width += 6;
        Button->resize(Width, FButtonsHeigth);
        FTotalNumbersButtonWidth += Width;
    }
    SetCenterPosition();
    FButtonsContainer->Realign();
    setUpdatesEnabled(true);
    FButtonsContainer->update();
    if (Owner)
        Owner->update(OldBounds);
}

void TKELMNavigation::SetCenterPosition() {
    const QMargins Padding = FButtonsContainer->Padding();
    // Adds up the spacings, the number buttons, one more spacing, the padding and the two arrows.
    // With 11 buttons of 24, spacing 1 and padding 1 on both sides this is 11 + 264 + 1 + 2 + 48 =
    // 326, so in a parent 500 wide the bar starts at 87. Without a parent it starts at 0.
    const int Width = int(FButtonsList.size()) * FButtonsSpacing + FTotalNumbersButtonWidth +
                      FButtonsSpacing + Padding.left() + Padding.right() + 2 * FButtonsWidth;
    const int ParentWidth = parentWidget() ? parentWidget()->width() : Width;
    setGeometry((ParentWidth - Width) / 2, y(), Width, height());
    Realign();
}

// Changes only the look; whether the button is enabled is up to the caller. Arrows and number
// buttons have separate colour sets, and only the arrows carry a picture, which also follows the
// state.
void TKELMNavigation::PaintButtonState(TAdvSmoothPanel* Button, TButtonsState State) {
    // The tags of both arrows must stay below GapTag, and page numbers must not.
    const bool Navigation = Button->Tag() < GapTag;
    const TKELMPaginationButtonSettings& Colors =
        Navigation ? FNavigationButtonSetting : FNumbersButtonsSetting;
    TColor FillColor = clNone, CaptionColor = clNone;
    Colors.GetColors(State, FillColor, CaptionColor);
    TGDIPFill& F = Button->Fill();
    F.SetColors(FillColor);
    Button->Caption().SetColorStart(CaptionColor);
    Button->Caption().SetColorEnd(CaptionColor);
    if (Button == FPrevButton)
        F.Picture().Assign(FPrevButtonPictures.GetPicture(State));
    else if (Button == FNextButton)
        F.Picture().Assign(FNextButtonPictures.GetPicture(State));
    Button->update();
}

void TKELMNavigation::NumberClick(TAdvSmoothPanel* Button) {
    const int Page = Button->Tag();
    // A tag below 1 is not a page, and a click on the current page changes nothing.
    if (Page < 1 || Page == FCurrentPage || !FIsCanChangePage)
        return;
    FCurrentPage = Page;
    // The handler runs before the relabelling, while the button's tag is still the clicked page.
    // On a click on 13 in the row 7 to 13 of 20 pages, the same button would carry 16 afterwards.
    // FCurrentPage already holds the new page.
    if (OnPageChanged)
        OnPageChanged(Button);
    RelabelButtons();
    ChangeNavigationEnableState();
}

void TKELMNavigation::PrevClick(TAdvSmoothPanel* Button) {
    if (FCurrentPage <= 1 || !FIsCanChangePage)
        return;
    // If the page lies beyond the last one, the step leads to the last page: page 9 of 5 gives
    // min(9, 6) - 1 = 5. Otherwise it is simply one page back.
    FCurrentPage = std::min(FCurrentPage, FPageCount + 1) - 1;
    RelabelButtons();
    if (OnPageChanged)
        OnPageChanged(Button);
    // Comes after the handler, so that the arrows also reflect a page or a page count which the
    // handler has set.
    ChangeNavigationEnableState();
}

void TKELMNavigation::NextClick(TAdvSmoothPanel* Button) {
    if (FCurrentPage >= FPageCount || !FIsCanChangePage)
        return;
    // A negative page counts as 0, so the step leads to page 1.
    FCurrentPage = std::max(FCurrentPage, 0) + 1;
    RelabelButtons();
    if (OnPageChanged)
        OnPageChanged(Button);
    ChangeNavigationEnableState();
}

void TKELMNavigation::EnabledChanged() {
    if (isEnabled()) {
        ChangeNavigationEnableState();
        for (TAdvSmoothPanel* Button : FButtonsList) {
            PaintButtonState(Button, Button->Tag() == FCurrentPage ? bsSelected : bsDefault);
            // Qt keeps a widget disabled that was disabled by itself, even when its parent is
            // enabled again, so the buttons must be switched back on here. Gaps stay off.
            if (Button->Tag() != GapTag)
                Button->setEnabled(true);
        }
        return;
    }
    // The arrows are only repainted here; ChangeNavigationEnableState works out their enabled
    // state again when the bar is switched back on.
    for (TAdvSmoothPanel* Button : {FPrevButton, FNextButton})
        if (Button)
            PaintButtonState(Button, bsDisabled);
    for (TAdvSmoothPanel* Button : FButtonsList) {
        // The current page keeps a look of its own, so it can still be recognised in a disabled
        // bar.
        PaintButtonState(Button, Button->Tag() == FCurrentPage ? bsSelectedDisabled : bsDisabled);
        Button->setEnabled(false);
    }
}

// A chevron of the page bar's previous and next buttons.
static QImage PageBarChevron(bool Left, const QColor& Color) {
    // Three points form an open angle, and the right one mirrors the left about the middle of the
    // 10-pixel image: the tip at 2.5 becomes 7.5.
    const QPolygonF Points = Left ? QPolygonF({QPointF(6.5, 1.5), QPointF(2.5, 5), QPointF(6.5, 8.5)})
                                  : QPolygonF({QPointF(3.5, 1.5), QPointF(7.5, 5), QPointF(3.5, 8.5)});
    QImage Image(10, 10, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before drawing.
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    P.setPen(QPen(Color, 1.6));
    P.drawPolyline(Points);
    return Image;
}

// Gives a bar its colours, sizes and pictures. It works before and after Loaded, since the fill
// and picture setters store their values and also update arrows that already exist.
void SetPageBarLook(TKELMNavigation* Bar) {
    Bar->Fill().SetColor(0xF5F2EF);
    Bar->Fill().SetColorTo(0xF5F2EF);
    Bar->Fill().SetBorderColor(0xF5F2EF);
    Bar->Fill().SetRounding(0);
    TAdvSmoothPanelCaption Caption;
    QFont Font(QStringLiteral("Arial"));
    Font.setPixelSize(11);
    Font.setBold(true);
    Caption.SetFont(Font);
    Caption.SetLocation(cpCenterCenter);
    Caption.SetColorStart(0x586D75);
    Bar->SetNumberButtonsCaption(Caption);
    Bar->SetButtonsWidth(24);
    Bar->SetButtonsHeigth(24);
    Bar->SetButtonsSpacing(1);
    Bar->SetButtonsContainerPadding(QMargins(1, 0, 1, 0));
    // Eleven places leave seven numbers between two gaps, next to the first and the last page.
    Bar->SetMaxPageButtonsCount(11);
    auto& N = Bar->NumberButtonsSetting();
    N.SetNormal(0xD8E9EC), N.SetHover(0xC3D5DA), N.SetPressed(0xC3D5DA), N.SetSelected(0xBCEFFE);
    N.SetDisabled(0xD8E9EC), N.SetSelectedDisabled(0xBCEFFE), N.SetNormalCaption(0x586C74);
    N.SetSelectedCaption(clBlack), N.SetDisabledCaption(0xAEB6BA), N.SetSelectedDisabledCaption(0x7B9AA3);
    // Caption colours are not set for the arrows, as they show pictures and no text.
    auto& V = Bar->NavigationButtonsSetting();
    V.SetNormal(0xCEDFE3), V.SetSelected(0xCEDFE3), V.SetDisabled(0xCEDFE3), V.SetHover(0xC3D5DA);
    V.SetPressed(0xC3D5DA);
    TGDIPFill Numbers;
    Numbers.SetBorderWidth(0);
    Numbers.SetRounding(5);
    // Rebuilds the number buttons, so it comes after the caption, sizes, count and colours that
    // they are built from.
    Bar->SetNumberButtonsFill(Numbers);
    TGDIPFill Navigation;
    Navigation.SetBorderWidth(0);
    Navigation.SetRounding(5);
    Navigation.SetPicturePosition(ppCenterCenter);
    Navigation.SetPictureAspectRatio(true);
    // Replaces the whole fill of existing arrows, so the pictures and their offsets are set after
    // it.
    Bar->SetNavigationButtonsFill(Navigation);
    TKELMNavigationButtonImages Prev, Next;
    Prev.ButtonPictureNormal.SetImage(PageBarChevron(true, QColor(0x58, 0x6D, 0x75)));
    Prev.ButtonPictureDisabled.SetImage(PageBarChevron(true, QColor(0xBA, 0xC6, 0xCA)));
    Next.ButtonPictureNormal.SetImage(PageBarChevron(false, QColor(0x58, 0x6D, 0x75)));
    Next.ButtonPictureDisabled.SetImage(PageBarChevron(false, QColor(0xBA, 0xC6, 0xCA)));
    Prev.PictureLeft = Prev.PictureTop = Next.PictureLeft = Next.PictureTop = 1;
    Bar->SetPrevButtonPictures(Prev);
    Bar->SetNextButtonPictures(Next);
}
