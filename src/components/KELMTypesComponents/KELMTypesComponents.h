#pragma once

#include "platform/widgets/Graphics.h"

#include <QFont>
#include <QString>

#include <functional>

class QFontMetrics;
class TAdvSmoothPanel;

// What every input control shares: its look states, the kinds of value it edits, the combo box
// style, its colour set (TKELMAppearance), the balloon hint's look (TKELMHintAppearance) and
// numeric limits (TValueConstraints).
//
// How a control uses them: it owns one record of each it needs, sets the record's OnChange to
// its own repaint, and on every paint asks ChooseComponentState for its state and the record for
// that state's colours (BorderColorOf, BackgroundColorOf), which it puts on its smooth panel with
// SetFillColors. A control never hard-codes a colour of its own. The input controls with an
// inner edit and a balloon do all this through TKELMInputHelper (KELMInputHelper.h).
//
// Every setter stores a value only when it differs and then calls OnChange.

// The order matters: state k takes the k-th border and the k-th background colour.
enum TKELMComponentState { kcsDefault, kcsHover, kcsActive, kcsDisabled, kcsError };
enum TKELMType { kstString, kstInteger, kstFloat, kstTime, kstPassword };
enum TKELMComboBoxStyle { kcsDropDown, kcsDropDownList };

// The look state of an input control: disabled wins over an error, an error over the focus
// (Active: the inner control has the keyboard focus), the focus over the pointer (Hover: over any
// part of the control).
TKELMComponentState ChooseComponentState(bool Enabled, bool Error, bool Active, bool Hover);

class TKELMAppearance : public TChangeNotifier {
    KELM_PROPERTY(TColor, BorderColor, 0xC4CDD4)
    KELM_PROPERTY(TColor, HoverBorderColor, 0xC1CAD1)
    KELM_PROPERTY(TColor, ActiveBorderColor, 0xD98E26)
    KELM_PROPERTY(TColor, DisabledBorderColor, 0xE1E6EA)
    KELM_PROPERTY(TColor, ErrorBorderColor, 0x463CDD)
    KELM_PROPERTY(TColor, BackgroundColor, 0xFFFFFF)
    KELM_PROPERTY(TColor, HoverBackgroundColor, 0xFAFAFA)
    KELM_PROPERTY(TColor, ActiveBackgroundColor, 0xFFFFFF)
    KELM_PROPERTY(TColor, DisableBackgroundColor, 0xFFFFFF)
    KELM_PROPERTY(TColor, ErrorBackgroundColor, 0xFFFFFF)
    KELM_PROPERTY(TColor, FontColor, 0x1A1A1A)
    KELM_PROPERTY(TColor, FontDisableColor, 0x1A1A1A)

public:
    TKELMAppearance() = default;
    TKELMAppearance(const TKELMAppearance&) = delete;
    TKELMAppearance& operator=(const TKELMAppearance&) = delete;

    // Copies every colour through its setter: OnChange fires once per colour that differs.
    void Assign(const TKELMAppearance& Source);

    TColor BorderColorOf(TKELMComponentState State) const;
    TColor BackgroundColorOf(TKELMComponentState State) const;
};

class TKELMHintAppearance : public TChangeNotifier {
    KELM_PROPERTY(int, BorderRound, 3)
    KELM_PROPERTY(TColor, BorderColor, 0xC4CDD4)
    KELM_PROPERTY(int, Opacity, 255)
    KELM_PROPERTY(TColor, BackgroundColor, 0xFFFFFF)
    KELM_PROPERTY(TColor, TextColor, 0x1A1A1A)
    KELM_PROPERTY(bool, AutoSize, false)
    KELM_PROPERTY(TColor, ShadowColor, 0xDBDBDB)
    KELM_PROPERTY(int, ShadowSize, 3)
    KELM_PROPERTY(TColor, ErrorBorderColor, 0x463CDD)
    // Red under the white error text: white on white would hide the reason of an error.
    KELM_PROPERTY(TColor, ErrorBackgroundColor, 0x463CDD)
    KELM_PROPERTY(TColor, ErrorTextColor, 0xFFFFFF)

public:
    TKELMHintAppearance();
    TKELMHintAppearance(const TKELMHintAppearance&) = delete;
    TKELMHintAppearance& operator=(const TKELMHintAppearance&) = delete;

    const QFont& Font() const { return FFont; }
    // Taken only when the font's family is installed; otherwise ignored without a change.
    void SetFont(const QFont& Value);

    void Assign(const TKELMHintAppearance& Source);

    QFont FFont;
};

class TValueConstraints {
public:
    int MinInteger() const { return FIntegers[0]; }
    int MinValidInteger() const { return FIntegers[1]; }
    int MaxInteger() const { return FIntegers[2]; }
    int MaxValidInteger() const { return FIntegers[3]; }
    double MinFloat() const { return FFloats[0]; }
    double MinValidFloat() const { return FFloats[1]; }
    double MaxFloat() const { return FFloats[2]; }
    double MaxValidFloat() const { return FFloats[3]; }

    // Index 0..3: MinInteger, MinValidInteger, MaxInteger, MaxValidInteger.
    void SetIntegerLimit(int Index, int Value);
    // Index 4..7: MinFloat, MinValidFloat, MaxFloat, MaxValidFloat.
    void SetFloatLimit(int Index, double Value);
    void SetMinInteger(int Value) { SetIntegerLimit(0, Value); }
    void SetMinValidInteger(int Value) { SetIntegerLimit(1, Value); }
    void SetMaxInteger(int Value) { SetIntegerLimit(2, Value); }
    void SetMaxValidInteger(int Value) { SetIntegerLimit(3, Value); }
    void SetMinFloat(double Value) { SetFloatLimit(4, Value); }
    void SetMinValidFloat(double Value) { SetFloatLimit(5, Value); }
    void SetMaxFloat(double Value) { SetFloatLimit(6, Value); }
    void SetMaxValidFloat(double Value) { SetFloatLimit(7, Value); }

    // Copies all eight limits into Dest at once, then Dest's OnChange fires once.
    void AssignTo(TValueConstraints& Dest) const;

    std::function<void()> OnChange;

private:
    int FIntegers[4] = {0, 0, 0, 0};
    double FFloats[4] = {0, 0, 0, 0};
};

// The four fill colours of a smooth panel, touching only those that differ (so an unchanged fill
// does not repaint).
void SetFillColors(TAdvSmoothPanel& Panel, TColor Color);
// The border opacity and the four fill opacities, likewise.
void SetFillOpacities(TAdvSmoothPanel& Panel, int Opacity);
// True when the font's family is installed; records and controls ignore a font that is not.
bool IsFontInstalled(const QFont& Font);
// "#RRGGBB" in upper-case hex.
QString ColorToHtmlHex(TColor Color);

// A value shortened to fit a field: characters come off the end until the rest followed by "..."
// is narrower than MaxWidth; blanks and control characters are trimmed off both ends and "..."
// appended when anything was cut. The loop ends at the empty text, so a field too narrow for
// even "..." shows "...".
QString ShortenTextToWidth(const QString& Value, const QFontMetrics& Metrics, int MaxWidth);
