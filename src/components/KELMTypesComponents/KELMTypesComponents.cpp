/*
 * Holds the look and limit records that input controls read, with small helpers for panel fills,
 * fonts, colours and text. A control turns its flags into one state with ChooseComponentState and
 * uses it to pick a border and a background from TKELMAppearance. Setters compare first and notify
 * after storing, so a listener reads the new value; AssignTo instead writes the limits directly
 * and notifies once.
 */
#include "components/KELMTypesComponents/KELMTypesComponents.h"

#include "platform/widgets/AdvSmoothPanel.h"

#include <QFontDatabase>
#include <QFontMetrics>

TKELMComponentState ChooseComponentState(bool Enabled, bool Error, bool Active, bool Hover) {
    if (!Enabled)
        return kcsDisabled;
    if (Error)
        return kcsError;
    if (Active)
        return kcsActive;
    if (Hover)
        return kcsHover;
    return kcsDefault;
}

void TKELMAppearance::Assign(const TKELMAppearance& Source) {
    if (&Source == this)
        return;
    // A listener may run while the colours further down still hold their old values. A colour
    // added to the class needs a line here, or it is not copied.
    SetBorderColor(Source.BorderColor());
    SetHoverBorderColor(Source.HoverBorderColor());
    SetActiveBorderColor(Source.ActiveBorderColor());
    SetDisabledBorderColor(Source.DisabledBorderColor());
    SetErrorBorderColor(Source.ErrorBorderColor());
    SetBackgroundColor(Source.BackgroundColor());
    SetHoverBackgroundColor(Source.HoverBackgroundColor());
    SetActiveBackgroundColor(Source.ActiveBackgroundColor());
    SetDisableBackgroundColor(Source.DisableBackgroundColor());
    SetErrorBackgroundColor(Source.ErrorBackgroundColor());
    SetFontColor(Source.FontColor());
    SetFontDisableColor(Source.FontDisableColor());
}

TColor TKELMAppearance::BorderColorOf(TKELMComponentState State) const {
    switch (State) {
    case kcsDefault:
        return FBorderColor;
    case kcsHover:
        return FHoverBorderColor;
    case kcsActive:
        return FActiveBorderColor;
    case kcsDisabled:
        return FDisabledBorderColor;
    case kcsError:
        return FErrorBorderColor;
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new state lacks a case.
    return FBorderColor;
}

TColor TKELMAppearance::BackgroundColorOf(TKELMComponentState State) const {
    switch (State) {
    case kcsDefault:
        return FBackgroundColor;
    case kcsHover:
        return FHoverBackgroundColor;
    case kcsActive:
        return FActiveBackgroundColor;
    case kcsDisabled:
        return FDisableBackgroundColor;
    case kcsError:
        return FErrorBackgroundColor;
    }
    return FBackgroundColor;
}

TKELMHintAppearance::TKELMHintAppearance() : FFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont)) {}

void TKELMHintAppearance::SetFont(const QFont& Value) {
    // A refused font leaves the old one in place and does not notify.
    if (!IsFontInstalled(Value))
        return;
    if (FFont == Value)
        return;
    FFont = Value;
    Changed();
}

void TKELMHintAppearance::Assign(const TKELMHintAppearance& Source) {
    if (&Source == this)
        return;
    SetBorderRound(Source.BorderRound());
    SetBorderColor(Source.BorderColor());
    SetOpacity(Source.Opacity());
    SetBackgroundColor(Source.BackgroundColor());
    SetTextColor(Source.TextColor());
    // SetFont may refuse the family, in which case the other values are still copied.
    SetFont(Source.Font());
    SetAutoSize(Source.AutoSize());
    SetShadowColor(Source.ShadowColor());
    SetShadowSize(Source.ShadowSize());
    SetErrorBorderColor(Source.ErrorBorderColor());
    SetErrorBackgroundColor(Source.ErrorBackgroundColor());
    SetErrorTextColor(Source.ErrorTextColor());
}

void TValueConstraints::SetIntegerLimit(int Index, int Value) {
    if (Index < 0 || Index > 3 || FIntegers[Index] == Value)
        return;
    FIntegers[Index] = Value;
    if (OnChange)
        OnChange();
}

void TValueConstraints::SetFloatLimit(int Index, double Value) {
    // Indexes 4 to 7 map to slots 0 to 3: SetMaxFloat passes 6, which lands in FFloats[2], the
    // slot MaxFloat() reads. An index outside that range is ignored.
    if (Index < 4 || Index > 7 || FFloats[Index - 4] == Value)
        return;
    FFloats[Index - 4] = Value;
    if (OnChange)
        OnChange();
}

void TValueConstraints::AssignTo(TValueConstraints& Dest) const {
    // Writing past Dest's setters means its listener never sees a mix of old and new limits, such
    // as a new minimum above the old maximum. It is called even when nothing differed.
    for (int I = 0; I < 4; ++I) {
        Dest.FIntegers[I] = FIntegers[I];
        Dest.FFloats[I] = FFloats[I];
    }
    if (Dest.OnChange)
        Dest.OnChange();
}

void SetFillColors(TAdvSmoothPanel& Panel, TColor Color) {
    Panel.Fill().SetColors(Color);
}

void SetFillOpacities(TAdvSmoothPanel& Panel, int Opacity) {
    TGDIPFill& Fill = Panel.Fill();
    Fill.SetBorderOpacity(Opacity);
    Fill.SetOpacity(Opacity);
    Fill.SetOpacityTo(Opacity);
    Fill.SetOpacityMirror(Opacity);
    Fill.SetOpacityMirrorTo(Opacity);
}

bool IsFontInstalled(const QFont& Font) {
    // Only the family name is compared, in any letter case; size and weight play no part.
    return QFontDatabase::families().contains(Font.family(), Qt::CaseInsensitive);
}

QString ColorToHtmlHex(TColor Color) {
    // Each channel is padded to two digits, so 0x0A gives "0A" and not "A". The low byte of a
    // TColor is red: 0x463CDD becomes "#DD3C46".
    return QStringLiteral("#%1%2%3")
        .arg(GetRValue(Color), 2, 16, QLatin1Char('0'))
        .arg(GetGValue(Color), 2, 16, QLatin1Char('0'))
        .arg(GetBValue(Color), 2, 16, QLatin1Char('0'))
        .toUpper();
}

namespace {

QString TrimBlanksAndControls(const QString& Text) {
    qsizetype Start = 0, End = Text.size();
    // Everything up to the space character goes, control characters included, but a no-break space
    // stays, which QString::trimmed() would remove. A text of blanks alone ends up empty.
    while (Start < End && Text.at(Start).unicode() <= 0x20)
        ++Start;
    while (End > Start && Text.at(End - 1).unicode() <= 0x20)
        --End;
    return Text.mid(Start, End - Start);
}

} // namespace

QString ShortenTextToWidth(const QString& Value, const QFontMetrics& Metrics, int MaxWidth) {
    const QString Dots = QStringLiteral("...");
    QString Head = Value;
    // The dots are measured even for a value that would fit without them. With 10 pixels a
    // character and MaxWidth 80, "ABCDEF" takes 90 with its dots and is cut to "ABCD...", which
    // takes 70; five characters would take exactly 80, which is not narrower.
    while (!Head.isEmpty() && Metrics.horizontalAdvance(Head + Dots) >= MaxWidth)
        Head.chop(1);
    Head = TrimBlanksAndControls(Head);
    // Trimming alone also counts as a cut, so " AB" becomes "AB...". An empty value equals its
    // head and stays empty, without dots.
    return Head == Value ? Head : Head + Dots;
}
