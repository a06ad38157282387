#pragma once

#include "platform/widgets/AdvGlowButton.h"
#include "platform/widgets/PlatformHooks.h"

#include <QStringList>

class QPainter;

// Where a button stands in a row of buttons; the corner cut spares the inner corners.
enum TButtonPosition { bpStandalone, bpLeft, bpMiddle, bpRight };

// The program's radio button and check box in one control, drawn from an image list of eight
// pictures (checked and unchecked, each normal, hover, pressed and disabled) with the caption
// beside it. Style bsButton: a radio button, exclusive among the radio buttons of the same parent
// and GroupIndex; bsCheck: an independent check box.

// Which picture of the image list shows each state; -1: none.
class TKELMRadioButtonImageIndexes {
public:
    int ImageIndexSelectedDefault = -1;
    int ImageIndexSelectedHover = -1;
    int ImageIndexSelectedPressed = -1;
    int ImageIndexSelectedDisabled = -1;
    int ImageIndexUnselectedDefault = -1;
    int ImageIndexUnselectedHover = -1;
    int ImageIndexUnselectedPressed = -1;
    int ImageIndexUnselectedDisabled = -1;

    void Assign(const TKELMRadioButtonImageIndexes& Source) { *this = Source; }
    // The dialogs' two layouts of eight pictures: check boxes unselected 0..3 and selected 4..7,
    // radio buttons selected 0..3 and unselected 4..7 (normal, hover, pressed, disabled each).
    static TKELMRadioButtonImageIndexes CheckBoxLayout();
    static TKELMRadioButtonImageIndexes RadioLayout();
};

// Mixes A and B by Step (100: A, 0: B) channel by channel; clNone takes the other colour.
TColor MixColors(TColor A, TColor B, int Step);
// Each channel times min(100 + Percent, 100) / 100; a channel that comes out 0 becomes Percent
// when Percent is not negative.
TColor ShadeColor(TColor Color, int Percent);

class TKELMCustomRadioButton : public TAdvCustomGlowButton {
    Q_OBJECT
public:
    explicit TKELMCustomRadioButton(QWidget* Parent = nullptr);
    ~TKELMCustomRadioButton() override;

    bool Checked() const { return FIsChecked; }
    // Dialogs set the state this way: a radio button checked by code unchecks its group at once.
    void SetChecked(bool Value);
    const TKELMRadioButtonImageIndexes& ImageIndexes() const { return FImageIndexes; }
    void SetImageIndexes(const TKELMRadioButtonImageIndexes& Value);
    QStringList Notes() const { return FNotes; }
    void SetNotes(const QStringList& Value);
    int TextTopIndent() const { return FTextTopIndent; }
    void SetTextTopIndent(int Value);
    void SetCaption(const QString& Value) override;
    TButtonPosition Position() const { return FPosition; }
    void SetPosition(TButtonPosition Value);

    // While the left button is held: a click after InitRepeatPause, then one every RepeatPause
    // milliseconds.
    bool RepeatClick() const { return FRepeatClick; }
    void SetRepeatClick(bool Value) { FRepeatClick = Value; }
    int InitRepeatPause() const { return FInitRepeatPause; }
    void SetInitRepeatPause(int Value) { FInitRepeatPause = Value; }
    int RepeatPause() const { return FRepeatPause; }
    void SetRepeatPause(int Value) { FRepeatPause = Value; }

    // Raised after the button has drawn itself: Sender, Canvas, state (2 down, 1 pointer
    // entered, 0 otherwise), the client rectangle.
    std::function<void(QWidget*, QPainter&, int, const QRect&)> OnDrawButton;

    // Copies Checked, then the image indexes.
    void Assign(const TKELMCustomRadioButton& Source);
    virtual bool HasBorder() const { return BorderStyle() == bsSingle; }

    // State update, the form's modal result, then OnClick.
    virtual void Click();

    // The picture the painter shows, chosen by the state.
    int ImageIndex() const { return FImageIndex; }
    bool IsMouseEnter() const { return FIsMouseEnter; }
    bool IsActive() const { return FIsActive; }
    // The hover and press animation steps (0..100) that blend the painted colours.
    int StepHover() const { return FStepHover; }
    int StepPush() const { return FStepPush; }
    // The colours the last painting used, after every blend.
    const TGlowColorSet& PaintedColors() const { return FPaintedColors; }
    // The corner pixels the last painting left to the parent (rounded buttons only).
    const QList<QPoint>& CutCorners() const { return FCutCorners; }

protected:
    virtual void MouseDown(Qt::MouseButton Button, const QPoint& Pos);
    virtual void MouseUp(Qt::MouseButton Button, const QPoint& Pos);
    virtual void MouseMove(const QPoint& Pos);
    virtual void Paint(QPainter& Canvas);
    // One repeated click per tick while the button is held; a failing click stops the repeat.
    virtual void RepeatTimerTick();

    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void UpdateCheckState();
    void ApplyChecked();
    void ApplyUnchecked();
    int ChooseImage(bool Selected) const;
    void SetDownChecked(bool Value);
    void SendGroupNotice();
    void ButtonPressed(int Group, TKELMCustomRadioButton* Sender);
    void HoverEntry();
    void HoverExit();
    void CheckPointer();
    void StartAnimation(bool Press, int Increment);
    void AnimationTick();
    void MeasureAndResize();
    void StopRepeat();
    QList<TKELMCustomRadioButton*> Siblings() const;

    bool FIsActive = false;
    bool FIsDown = false;
    bool FIsLeftDown = false;
    bool FIsMouseDown = false;
    bool FIsLastChecked = false;
    TTimer* FTimer = nullptr;
    int FStepHover = 0;
    int FStepPush = 0;
    int FTimeInc = 0;
    bool FPressPhase = false;
    int FImageIndex = -1;
    bool FIsMouseInControl = false;
    bool FIsMouseEnter = false;
    bool FIsDownChecked = false;
    bool FIsDragging = false;
    TKELMRadioButtonImageIndexes FImageIndexes;
    bool FIsFirstPaint = true;
    bool FIsPainting = false;
    QStringList FNotes;
    bool FIsGotButtonClick = false;
    bool FIsHasFocus = false;
    bool FIsChecked = false;
    bool FIsSetChecked = false;
    int FTextTopIndent = 0;
    int FShortcutId = 0;
    TTimer* FRepeatTimer = nullptr;
    bool FRepeatClick = false;
    int FInitRepeatPause = 400;
    int FRepeatPause = 100;
    TButtonPosition FPosition = bpStandalone;
    TGlowColorSet FPaintedColors;
    QList<QPoint> FCutCorners;
};

// The control as the dialogs place it: GroupIndex 1, Spacing 8, square, borderless, no focus frame.
class TKELMRadioButton : public TKELMCustomRadioButton {
    Q_OBJECT
public:
    explicit TKELMRadioButton(QWidget* Parent = nullptr) : TKELMCustomRadioButton(Parent) {}
};

// What the painter draws with; filled by Paint from the control's state.
struct TRadioButtonDrawParams {
    TGlowColorSet Colors;
    TColor FocusBorderColor = clNone;
    bool NoBackground = false;
    bool Checked = false;
    bool HasBorder = false;
    bool FocusFrame = false;
    bool Rounded = false;
    bool Enabled = true;
    TImageList* Images = nullptr;
    int ImageIndex = -1;
    bool ImageEnabled = true;
    QFont Font;
    TColor FontColor = clBlack;
    QString Caption;
    QStringList Notes;
    QFont NotesFont;
    TButtonLayout Layout = blGlyphLeft;
    int Spacing = 0;
    int MarginHorz = 0;
    int TextTopIndent = 0;
    bool WordWrap = false;
    bool MeasureOnly = false;
    // Out: where the caption was drawn (empty without caption).
    QRect* CaptionRectOut = nullptr;
};

// Lays out and (unless MeasureOnly) draws background, border, focus frame, image, caption and
// notes in Rect; returns the size the content needs. Canvas may be null when only measuring.
QSize DrawRadioButton(QPainter* Canvas, const QRect& Rect, const TRadioButtonDrawParams& Params);
