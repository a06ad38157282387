/*
 * Implements a date input: a text field with a calendar button and a popup calendar, kept in step
 * on one date. Text typed in the field runs through the key filter and EditChanged, which passes a
 * readable date to SetCalendarDate; a day picked in the popup or a click on its footer writes the
 * field and ends in the same method. FIsEditChange stops a typed date from being written back over
 * the typing, FClosing separates a close by the picker's own code from one by an outside click,
 * and FIsHideList keeps the button from reopening a popup it has just closed.
 */
#include "components/KELMCalendarPicker/KELMCalendarPicker.h"

#include "components/KELMCalendarPicker/CalendarLocale.h"
#include "components/KELMCalendarPicker/DateTimeInput.h"
#include "platform/widgets/AdvGlowImageButton.h"
#include "platform/widgets/PlatformHooks.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

using namespace CalendarDates;

namespace {
// The popup is sized from these three plus its edge on both sides: 208 + 2 = 210 wide and 230 + 24
// + 2 = 256 high. The calendar, the footer and the dividing lines share the width, so they change
// together.
constexpr int CalendarWidth = 208;
constexpr int CalendarHeight = 230;
constexpr int FooterHeight = 24;

// Strips rounding, shadow and border so that the panel paints as a flat rectangle; the dividing
// lines are only 2 pixels high and have no room for them.
void PlainFill(TAdvSmoothPanel& Panel, TColor Color) {
    Panel.Fill().SetRounding(0);
    Panel.Fill().SetShadowOffset(0);
    Panel.Fill().SetBorderColor(clNone);
    SetFillColors(Panel, Color);
}
} // namespace

// Settings ----------------------------------------------------------------------------------------------

void TCalendarAppearance::Assign(const TCalendarAppearance& Source) {
    // Copies colour by colour through the setters, as copying the whole object is deleted. A
    // colour added to the class has to be added here and in DropDown, which hands the colours to
    // the calendar.
    SetSelectionColor(Source.SelectionColor());
    SetHighlightColor(Source.HighlightColor());
    SetFocusedColor(Source.FocusedColor());
    SetTodayTextColor(Source.TodayTextColor());
    SetOtherMonthsTextColor(Source.OtherMonthsTextColor());
}

void TSettingCalendar::Assign(const TSettingCalendar& Source) {
    SetFooterText(Source.FooterText());
    SetFirstDayOfWeek(Source.FirstDayOfWeek());
    SetDividingLineColor(Source.DividingLineColor());
    // The nested object is filled in place, so a reference obtained earlier from
    // CalendarAppearance() stays valid.
    FCalendarAppearance.Assign(Source.CalendarAppearance());
}

// The field ---------------------------------------------------------------------------------------------

KELMCalendarPicker::TKELMMaskEdit::TKELMMaskEdit(TKELMCalendarPicker* Owner, QWidget* Parent)
    : QLineEdit(Parent), FKELMCalendar(Owner) {
    setFrame(false);
    setReadOnly(false);
    setMaxLength(10);
    // Tab does not stop at the field itself: the picker takes the keyboard focus and focusInEvent
    // passes it on to the field.
    setFocusPolicy(Qt::ClickFocus);
}

void KELMCalendarPicker::TKELMMaskEdit::mousePressEvent(QMouseEvent* Event) {
    QLineEdit::mousePressEvent(Event);
    if (Event->button() == Qt::LeftButton)
        FKELMCalendar->ClickOnField();
}

void KELMCalendarPicker::TKELMMaskEdit::PasteText(const QString& Clip) {
    // insert() below is an edit by code, which QLineEdit carries out even when read-only, so the
    // check has to be made here.
    if (isReadOnly())
        return;
    // Keeps what comes before the first line break: "12\n13" gives "12", while a text that starts
    // with a break gives an empty line and is ignored.
    const QString Line = Clip.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
    // Refused whole, as each of its keys would be.
    if (Line.isEmpty() || !std::all_of(Line.begin(), Line.end(), TKELMCalendarPicker::IsDateKey))
        return;
    insert(Line);
}

void KELMCalendarPicker::TKELMMaskEdit::keyPressEvent(QKeyEvent* Event) {
    // QLineEdit's own paste would insert the clipboard without asking IsDateKey, so the shortcut
    // is taken over before the base class sees it.
    if (Event->matches(QKeySequence::Paste)) {
        PasteText(QGuiApplication::clipboard()->text());
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void KELMCalendarPicker::TKELMMaskEdit::mouseReleaseEvent(QMouseEvent* Event) {
    if (!PasteOnMiddleButton(this, Event, [this](const QString& Text) { PasteText(Text); }))
        QLineEdit::mouseReleaseEvent(Event);
}

void KELMCalendarPicker::TKELMMaskEdit::contextMenuEvent(QContextMenuEvent* Event) {
    // The menu is owned here and deleted on return; exec() blocks until the menu closes, so it
    // lives long enough.
    const std::unique_ptr<QMenu> Menu(DateTimeInput::FieldMenu(this));
    if (QAction* Paste = Menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Cuts the action off from everything connected to it, the field's built-in paste
        // included; otherwise one click would paste twice, once unchecked. If no action has this
        // object name, the menu is shown as it came.
        QObject::disconnect(Paste, &QAction::triggered, nullptr, nullptr);
        connect(Paste, &QAction::triggered, this,
                [this] { PasteText(QGuiApplication::clipboard()->text()); });
    }
    Menu->exec(Event->globalPos());
}

void KELMCalendarPicker::TKELMMaskEdit::dropEvent(QDropEvent* Event) {
    PasteOnDrop(this, Event, [this](const QString& Text) { PasteText(Text); }, false);
}

// The drop-down ------------------------------------------------------------------------------------------

TKELMCalendar::TKELMCalendar(TKELMCalendarPicker* Owner, QWidget* Parent)
    : TKELMCalendarView(Parent), FOwner(Owner) {}

TParentCalendarForm::TParentCalendarForm(TKELMCalendarPicker* Owner)
    : QWidget(Owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), FOwner(Owner) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The calendar and the footer stand one above the other, with the edge left free around them
    // for the frame that paintEvent draws.
    resize(CalendarWidth + 2 * Edge, CalendarHeight + FooterHeight + 2 * Edge);
}

void TParentCalendarForm::paintEvent(QPaintEvent*) {
    QPainter P(this);
    P.setPen(ToQColor(FOwner->SettingCalendar().DividingLineColor()));
    P.setBrush(Qt::white);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so at a width of
    // 210 the right side falls on column 209, the last one visible.
    P.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TParentCalendarForm::mousePressEvent(QMouseEvent* Event) {
    // A press on the picker's field closes the drop-down without reaching the field again (which
    // would reopen it in the list style). The calendar button still gets its press: its toggle
    // guard knows the drop-down was just closed.
    const QPoint Global = Event->globalPosition().toPoint();
    QWidget* Button = FOwner->OpenCalendarButton();
    const bool OnPicker = QRect(FOwner->mapToGlobal(QPoint(0, 0)), FOwner->size()).contains(Global);
    const bool OnButton = QRect(Button->mapToGlobal(QPoint(0, 0)), Button->size()).contains(Global);
    // Must come before the base call, which closes the popup on an outside press. The attribute is
    // set or cleared at each press, so the answer for one press does not carry over to the next.
    setAttribute(Qt::WA_NoMouseReplay,
                 !rect().contains(Event->position().toPoint()) && OnPicker && !OnButton);
    QWidget::mousePressEvent(Event);
}

void TParentCalendarForm::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    // HideList raises FClosing around its hide(), so Deactivated, and with it OnCloseUp, runs only
    // when the popup was closed some other way, such as by a press outside it.
    if (!FOwner->FClosing)
        FOwner->Deactivated();
    FOwner->update();
}

// The picker ----------------------------------------------------------------------------------------------

TKELMCalendarPicker::TKELMCalendarPicker(QWidget* Parent) : TAdvSmoothPanel(Parent) {
    // Qt holds back the resize event of a widget that is not shown yet, so resizeEvent runs after
    // the field and the button it places have been created.
    resize(170, FixedHeight);
    setFixedHeight(FixedHeight);
    Fill().SetRounding(3);
    Caption().SetText(QString());
    setFocusPolicy(Qt::StrongFocus);

    FParentList = new TParentCalendarForm(this);
    FCalendar = new TKELMCalendar(this, FParentList);
    FCalendar->OnMouseDown = [this](QObject*, Qt::MouseButton Button, const QPoint&) {
        if (Button == Qt::LeftButton && OnMouseDownEvent)
            OnMouseDownEvent(this, Button);
    };
    FCalendar->OnMouseMove = [this](QObject*, const QPoint&) {
        if (OnMouseMoveEvent)
            OnMouseMoveEvent(this);
    };
    FCalendar->OnMouseUp = [this](QObject*, Qt::MouseButton Button, const QPoint&) {
        CalendarMouseUp(Button);
    };
    FCalendar->OnExit = [this](QObject*) { CalendarExit(); };
    // A change reported by the calendar closes the popup; the date itself is taken over in
    // CalendarMouseUp.
    FCalendar->OnChange = [this](QObject*) { HideList(); };
    FCalendar->SetBorderColor(clWhite);
    FCalendar->setGeometry(TParentCalendarForm::Edge, TParentCalendarForm::Edge, CalendarWidth,
                           CalendarHeight);
    FCalendar->SetMinYear(1900);
    FCalendar->SetMaxYear(3000);

    FAppearance.OnChange = [this] { ReDraw(); };

    FHeaderDividingLine = new TKELMDividingPanel(this, FParentList);
    FHeaderDividingLine->setGeometry(TParentCalendarForm::Edge, TParentCalendarForm::Edge + 22, CalendarWidth,
                                     2);
    PlainFill(*FHeaderDividingLine, FSettingCalendar.DividingLineColor());

    FFooterCalendarPnl = new TKELMFooterCalendarPnl(this, FParentList);
    FFooterCalendarPnl->resize(CalendarWidth, FooterHeight);
    PlainFill(*FFooterCalendarPnl, clWhite);
    FFooterDividingLine = new TKELMDividingPanel(this, FFooterCalendarPnl);
    FFooterDividingLine->setGeometry(0, 0, CalendarWidth, 2);
    PlainFill(*FFooterDividingLine, FSettingCalendar.DividingLineColor());

    FFooterLabel = new QLabel(FFooterCalendarPnl);
    // Keeps a footer text containing markup characters from being read as rich text.
    FFooterLabel->setTextFormat(Qt::PlainText);
    QFont Footer(QStringLiteral("Roboto"));
    Footer.setPointSize(10);
    FFooterLabel->setFont(Footer);
    QPalette Blue = FFooterLabel->palette();
    Blue.setColor(QPalette::WindowText, ToQColor(0xD98E26));
    FFooterLabel->setPalette(Blue);
    FFooterLabel->setCursor(Qt::PointingHandCursor);
    FFooterLabel->move(0, 5);
    FFooterLabel->setText(FSettingCalendar.FooterText());
    // The label gets its click through eventFilter, which turns a left release into TodayClick.
    FFooterLabel->installEventFilter(this);

    FEdit = new KELMCalendarPicker::TKELMMaskEdit(this, this);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChanged(); });
    FLook.AddSurface(FEdit);
    FLook.Watch(FEdit);
    // Losing the focus resets the state at once; gaining it only asks for a repaint, as paintEvent
    // works out the state from the current focus and pointer.
    FLook.OnFocus = [this](QWidget*, bool In) {
        if (!In)
            SetComponentState(kcsDefault);
        update();
    };
    FLook.OnKeyPress = [this](QWidget*, QKeyEvent* Event) { return EditKeyDown(Event); };
    FLook.OnKeyRelease = [this](QWidget*, QKeyEvent* Event) {
        if (OnKeyUp)
            OnKeyUp(FEdit, Event->key(), Event->modifiers());
    };

    FOpenCalendarBtn = new TAdvGlowButton(this);
    FOpenCalendarBtn->SetRounded(false);
    FOpenCalendarBtn->SetBorderStyle(bsNone);
    FOpenCalendarBtn->SetTransparent(false);
    // Pressing the button leaves the keyboard focus where it was, for example in the field being
    // typed in.
    FOpenCalendarBtn->setFocusPolicy(Qt::NoFocus);
    FOpenCalendarBtn->OnClick = [this](QWidget*) { ToggleList(); };
    FLook.AddButton(FOpenCalendarBtn);
    ReDraw();
}

TKELMCalendarPicker::~TKELMCalendarPicker() {
    // The callbacks lead back into the picker, so they are cut before the popup and the calendar
    // inside it are destroyed. Left to the QWidget base, the popup would be deleted only after the
    // picker's own members, FLook among them, were gone.
    FAppearance.OnChange = nullptr;
    FCalendar->OnChange = nullptr;
    FCalendar->OnExit = nullptr;
    FClosing = true;
    delete FParentList;
    // IsDroppedDown tests for null, so from here on the popup counts as closed.
    FParentList = nullptr;
}

void TKELMCalendarPicker::resizeEvent(QResizeEvent* Event) {
    TAdvSmoothPanel::resizeEvent(Event);
    // The button sits at the right end with margins 3, 4, 3, 4; the field takes the rest.
    const int ButtonLeft = width() - 3 - 20;
    FOpenCalendarBtn->setGeometry(ButtonLeft, 4, 20, 20);
    // At a width of 170 the button starts at 147 and the field is 147 - 3 - 4 - 8 = 132 wide, from
    // 8 to 140. Below a width of 38 the result would be negative and is held at 0.
    FEdit->setGeometry(8, 7, std::max(ButtonLeft - 3 - 4 - 8, 0), height() - 7 - 6);
}

// Properties ----------------------------------------------------------------------------------------------

void TKELMCalendarPicker::SetShowError(bool Value) {
    // A repaint is enough for this flag and the two below: paintEvent reads them when it chooses
    // the state.
    FIsShowError = Value;
    update();
}

void TKELMCalendarPicker::SetShowFocus(bool Value) {
    FIsShowFocus = Value;
    update();
}

void TKELMCalendarPicker::SetIsHasError(bool Value) {
    if (FIsHasError == Value)
        return;
    FIsHasError = Value;
    update();
}

void TKELMCalendarPicker::SetEditMask(const QString& Value) {
    if (FEditMask == Value)
        return;
    FEditMask = Value;
    FEdit->setInputMask(Value);
}

int TKELMCalendarPicker::ImageButtonIndex() const {
    return FOpenCalendarBtn->ImageIndex();
}

void TKELMCalendarPicker::SetImageButtonIndex(int Value) {
    FOpenCalendarBtn->SetImageIndex(Value);
}

void TKELMCalendarPicker::SetIconImages(TImageList* Value) {
    if (FIconImages == Value)
        return;
    FIconImages = Value;
    FOpenCalendarBtn->SetImages(Value);
}

void TKELMCalendarPicker::SetStyle(TKELMComboBoxStyle Value) {
    FStyle = Value;
    // The list style hides the field, so clicks land on the panel, whose MouseDown opens the
    // popup, and focusInEvent leaves the focus on the picker.
    const bool List = Value == kcsDropDownList;
    FEdit->setReadOnly(List);
    FEdit->setVisible(!List);
    update();
}

int TKELMCalendarPicker::MaxLength() const {
    return FEdit->maxLength();
}

void TKELMCalendarPicker::SetMaxLength(int Value) {
    if (FEdit->maxLength() != Value)
        FEdit->setMaxLength(Value);
}

void TKELMCalendarPicker::SetFont(const QFont& Value) {
    if (!IsFontInstalled(Value))
        return;
    FEdit->setFont(Value);
}

int TKELMCalendarPicker::SelStart() const {
    return FEdit->cursorPosition();
}

void TKELMCalendarPicker::SetSelStart(int Value) {
    if (FEdit->cursorPosition() != Value)
        FEdit->setCursorPosition(Value);
}

// Dates and text ------------------------------------------------------------------------------------------

bool TKELMCalendarPicker::IsValidDateText(const QString& Text, QDate* Date) const {
    const QDate Parsed = CalendarLocale().ParseShortDate(Text);
    // Date is written on failure too, then with an invalid QDate, so callers have to test the
    // result before using it.
    if (Date)
        *Date = Parsed;
    return Parsed.isValid();
}

void TKELMCalendarPicker::ShowDateInField(TDate Date) {
    FEdit->setText(CalendarLocale().ShortDateText(ToQDate(Date)));
}

void TKELMCalendarPicker::SetCalendarDate(TDate Value) {
    if (Value == FDate)
        return;
    // Writing the field raises textChanged, so EditChanged runs inside this call and, if the text
    // reads back as a date, calls this method again and stores it. The outer call then finishes as
    // well, so OnChange can be raised three times for one new date, and handlers must stand
    // repeated calls.
    if (!FIsEditChange)
        ShowDateInField(Value);
    FIsEditChange = false;
    FDate = Value;
    FCalendar->SetDate(Value);
    if (OnChange)
        OnChange(this);
}

// Reading the text moves the popup calendar but leaves FDate alone and does not raise the picker's
// OnChange here.
QString TKELMCalendarPicker::Text() {
    const QString Value = FEdit->text();
    QDate Date;
    if (IsValidDateText(Value, &Date))
        FCalendar->SetDate(FromQDate(Date));
    return Value;
}

void TKELMCalendarPicker::SetText(const QString& Value) {
    // A valid text is stored by way of EditChanged. An empty one fills in today's date, unless the
    // field is empty already. Anything else leaves the text as it was, yet OnChange is raised in
    // each case.
    if (FEdit->text() != Value) {
        if (IsValidDateText(Value)) {
            FEdit->setText(Value);
        } else if (Value.isEmpty()) {
            const TDate Today = FromQDate(CalendarLocale().Today());
            ShowDateInField(Today);
            SetCalendarDate(Today);
        }
        FEdit->setCursorPosition(Value.size());
    }
    if (OnChange)
        OnChange(this);
}

void TKELMCalendarPicker::EditChanged() {
    QDate Date;
    // Half-typed text is not an error here: FDate keeps the last valid date until the text can be
    // read again.
    if (IsValidDateText(FEdit->text(), &Date)) {
        FIsEditChange = true;
        SetCalendarDate(FromQDate(Date));
        // SetCalendarDate returns early for an unchanged date without clearing the flag. Left set,
        // it would keep the next date set by code out of the field.
        FIsEditChange = false;
    }
    FLook.HideBalloon();
    if (OnChange)
        OnChange(this);
    update();
}

bool TKELMCalendarPicker::EditKeyDown(QKeyEvent* Event) {
    // Shortcuts (copy, paste, select all) are no typed characters.
    const QString Typed = Event->text();
    QChar Char;
    // Char is what the key filter judges: "5" gives '5', while an arrow key or Ctrl+C leaves it
    // null. Backspace is no printable character and is let in by its code 8.
    if (Typed.size() == 1 && !(Event->modifiers() & Qt::ControlModifier) &&
        (Typed.at(0).isPrint() || Typed.at(0) == QChar(8)))
        Char = Event->key() == Qt::Key_Backspace ? QChar(8) : Typed.at(0);
    return FLook.RaiseKeyEvents(
        FEdit, Event, Char,
        [this](QWidget* Sender, int& Key, Qt::KeyboardModifiers Shift) {
            if (!OnKeyDown)
                return;
            Text(); // a typed date moves the calendar before the handler looks
            // The handler gets the key by value: it can look at it but not replace it.
            OnKeyDown(Sender, Key, Shift);
        },
        [this](QWidget*, QChar& Key) { EditKeyPress(Key); });
}

bool TKELMCalendarPicker::IsDateKey(QChar Key) {
    return (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == CalendarLocale().DateSeparator();
}

void TKELMCalendarPicker::EditKeyPress(QChar& Key) {
    const bool Accepted = Key == QChar(8) || IsDateKey(Key);
    if (!Accepted) {
        // A refused key becomes 0. Setting the cursor to where it already stands drops any
        // selection.
        Key = QChar(0);
        FEdit->setCursorPosition(FEdit->cursorPosition());
    } else if (OnKeyPress) {
        OnKeyPress(this, Key);
    }
    // An accepted key is reported with the picker as sender and then with the field; a refused one
    // only here, as 0. The handler gets a reference, so it can change the key.
    if (OnKeyPress)
        OnKeyPress(FEdit, Key);
}

// The drop-down -------------------------------------------------------------------------------------------

bool TKELMCalendarPicker::IsDroppedDown() const {
    return FParentList && FParentList->isVisible();
}

void TKELMCalendarPicker::DropDown() {
    if (OnDropDown)
        OnDropDown(this);
    // The popup is a window of its own and needs screen coordinates; it opens 4 pixels below the
    // field. OnDropDown has run by now, so settings changed in its handler count for this opening.
    FParentList->move(mapToGlobal(QPoint(0, height() + 4)));
    FFooterCalendarPnl->move(FCalendar->x(), FCalendar->y() + FCalendar->height());
    FCalendar->SetFirstDayOfWeek(FSettingCalendar.FirstDayOfWeek());
    const TCalendarLocale& Locale = CalendarLocale();
    FFooterLabel->setText(FSettingCalendar.FooterText() + QLatin1Char(' ') +
                          Locale.ShortDateText(Locale.Today()));
    FFooterLabel->adjustSize();
    if (!FFooterLabel->text().isEmpty()) {
        const int TextWidth = QFontMetrics(FFooterLabel->font()).horizontalAdvance(FFooterLabel->text());
        // Centres the caption, 2 pixels to the left: a text 100 wide in a footer of 208 starts at
        // 54 - 2 = 52.
        FFooterLabel->move((FFooterCalendarPnl->width() - TextWidth) / 2 - 2, 5);
    }
    const TColor Line = FSettingCalendar.DividingLineColor();
    SetFillColors(*FHeaderDividingLine, Line);
    SetFillColors(*FFooterDividingLine, Line);
    const TCalendarAppearance& A = FSettingCalendar.CalendarAppearance();
    FCalendar->SetSelectionColor(A.SelectionColor());
    FCalendar->SetHighlightColor(A.HighlightColor());
    FCalendar->SetFocusedColor(A.FocusedColor());
    FCalendar->SetTodayColor(A.TodayTextColor());
    FCalendar->SetOtherMonthsTextColor(A.OtherMonthsTextColor());
    // The line lies across the calendar's area as its sibling and would be hidden if the calendar
    // were above it.
    FHeaderDividingLine->raise();
    FParentList->show();
    FCalendar->setFocus(Qt::PopupFocusReason);
    update();
}

void TKELMCalendarPicker::HideList() {
    if (!IsDroppedDown())
        return;
    FClosing = true;
    FParentList->hide();
    FClosing = false;
}

void TKELMCalendarPicker::ToggleList() {
    FCalendar->SetDisplayMode(dmMonth);
    // An outside press closes the popup first, and Deactivated clears the flag if the pointer is
    // on the button. The click that follows ends here and sets the flag again, so the next one
    // opens the popup.
    if (!FIsHideList) {
        // The press that closed the drop-down was on this button: it stays closed.
        FIsHideList = true;
        return;
    }
    if (IsDroppedDown())
        HideList();
    else
        DropDown();
}

void TKELMCalendarPicker::Deactivated() {
    if (WindowUnderCursor() == FOpenCalendarBtn)
        FIsHideList = false;
    SetComponentState(kcsDefault);
    if (OnCloseUp)
        OnCloseUp(this);
}

void TKELMCalendarPicker::ClickOnField() {
    // In the list style a click opens or closes the popup; in the other style it can only close an
    // open one.
    if (FStyle == kcsDropDownList && !IsDroppedDown())
        DropDown();
    else if (IsDroppedDown())
        HideList();
}

void TKELMCalendarPicker::MouseDown(Qt::MouseButton Button, const QPoint& Pos) {
    TAdvSmoothPanel::MouseDown(Button, Pos);
    if (Button == Qt::LeftButton)
        ClickOnField();
}

bool TKELMCalendarPicker::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FFooterLabel && Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        TodayClick();
        return true;
    }
    return TAdvSmoothPanel::eventFilter(Watched, Event);
}

void TKELMCalendarPicker::CalendarMouseUp(Qt::MouseButton Button) {
    if (Button != Qt::LeftButton)
        return;
    if (OnMouseUpEvent)
        OnMouseUpEvent(this, Button);
    // A click that chose no day (navigation, title, a month) leaves the calendar without a date:
    // that must not reach the field as a date.
    const TDate Chosen = FCalendar->Date();
    if (IsDate(Chosen) && Chosen > 0) {
        ShowDateInField(Chosen);
        // Usually returns at once, because writing the field has already stored the date through
        // EditChanged. It does the work when the field showed that text before and no textChanged
        // came.
        SetCalendarDate(Chosen);
    }
}

void TKELMCalendarPicker::CalendarExit() {
    if (!IsMouseOverControl())
        HideList();
    TKELMComponentState State = IsMouseOverControl() && FIsShowFocus ? kcsActive : kcsDefault;
    // An error outranks focus and pointer, so it is tested last.
    if (FIsShowError && FIsHasError)
        State = kcsError;
    SetComponentState(State);
}

void TKELMCalendarPicker::TodayClick() {
    const TDate Today = FromQDate(CalendarLocale().Today());
    if (FEdit->text() == CalendarLocale().ShortDateText(ToQDate(Today)) && FCalendar->Date() == Today) {
        HideList();
        return;
    }
    SetCalendarDate(Today);
    // SetCalendarDate does nothing if FDate is today already, for instance when the field was cut
    // down to half a date or the calendar moved elsewhere. These two steps bring both back to
    // today even then.
    FCalendar->SetDate(Today);
    ShowDateInField(FCalendar->Date());
}

bool TKELMCalendarPicker::IsMouseOverControl(bool CalendarFocusCounts) const {
    // Focus counts as being over the control, wherever the pointer is. With CalendarFocusCounts
    // false the calendar's focus is left out; paintEvent asks that way because its Active already
    // covers it.
    if (FEdit->hasFocus() || FOpenCalendarBtn->hasFocus() || hasFocus())
        return true;
    QWidget* Under = WindowUnderCursor();
    if (Under && (Under == this || Under == FEdit || Under == FOpenCalendarBtn))
        return true;
    if (!IsDroppedDown())
        return false;
    if (Under && (Under == FParentList || FParentList->isAncestorOf(Under)))
        return true;
    return CalendarFocusCounts && FCalendar->hasFocus();
}

// Look ------------------------------------------------------------------------------------------------------

void TKELMCalendarPicker::SetComponentState(TKELMComponentState Value) {
    if (FLook.SetComponentState(Value))
        ReDraw();
}

void TKELMCalendarPicker::ReDraw() {
    FLook.ApplyStateColors();
}

void TKELMCalendarPicker::paintEvent(QPaintEvent* Event) {
    const bool Active = FEdit->hasFocus() || (IsDroppedDown() && FCalendar->hasFocus());
    // The state is settled before the base class paints, so new colours show in this same pass,
    // and they are reapplied only when ChooseState asks for it.
    if (FLook.ChooseState(isEnabled(), FIsShowError && FIsHasError, FIsShowFocus && Active,
                          FIsShowFocus && IsMouseOverControl(false)))
        ReDraw();
    TAdvSmoothPanel::paintEvent(Event);
}

void TKELMCalendarPicker::enterEvent(QEnterEvent* Event) {
    TAdvSmoothPanel::enterEvent(Event);
    if (IsMouseOverControl() && !IsDroppedDown())
        FLook.ShowBalloon(FIsHasError);
    update();
}

void TKELMCalendarPicker::leaveEvent(QEvent* Event) {
    TAdvSmoothPanel::leaveEvent(Event);
    update();
    // IsMouseOverControl also says yes to a focused field, which would keep the balloon up after
    // the pointer has left; hence the second test.
    if (!IsMouseOverControl() || FEdit->hasFocus())
        FLook.HideBalloon();
}

void TKELMCalendarPicker::changeEvent(QEvent* Event) {
    TAdvSmoothPanel::changeEvent(Event);
    if (Event->type() != QEvent::EnabledChange)
        return;
    FEdit->setEnabled(isEnabled());
    FOpenCalendarBtn->setEnabled(isEnabled());
    update();
}

void TKELMCalendarPicker::focusInEvent(QFocusEvent* Event) {
    TAdvSmoothPanel::focusInEvent(Event);
    // A hidden field, as in the list style, cannot take the focus, so the picker keeps it.
    // Otherwise typing continues at the end of the text.
    if (FEdit->isVisible()) {
        FEdit->setFocus();
        if (!FEdit->isReadOnly())
            FEdit->setCursorPosition(FEdit->text().size());
    }
    update();
}

void TKELMCalendarPicker::hideEvent(QHideEvent* Event) {
    // No drop-down outlives the field it belongs to.
    HideList();
    FLook.HideBalloon();
    TAdvSmoothPanel::hideEvent(Event);
}
