#include "components/KELMMemoEdit/KELMMemoEdit.h"

#include "components/KELMHint/KELMHint.h"
#include "platform/widgets/PlatformHooks.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

TKELMMemo::TKELMMemo(QWidget* Parent) : QPlainTextEdit(Parent) {
    setFrameShape(QFrame::NoFrame);
}

bool TKELMMemo::HasScrollBars() const {
    return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
           verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void TKELMMemo::wheelEvent(QWheelEvent* Event) {
    if (HasScrollBars())
        return QPlainTextEdit::wheelEvent(Event);
    QScrollBar* Bar = verticalScrollBar(); // hidden, but it still scrolls the text
    Bar->setValue(Bar->value() + (Event->angleDelta().y() <= 0 ? 1 : -1));
    Event->accept();
}

void TKELMMemo::keyPressEvent(QKeyEvent* Event) {
    // The maximum length holds for typing as for pasting.
    if (MaxLength > 0 && !Event->text().isEmpty() && Event->text().at(0).isPrint() &&
        toPlainText().size() - textCursor().selectedText().size() >= MaxLength)
        return;
    QPlainTextEdit::keyPressEvent(Event);
}

void TKELMMemo::insertFromMimeData(const QMimeData* Source) {
    if (MaxLength <= 0 || !Source->hasText())
        return QPlainTextEdit::insertFromMimeData(Source);
    const int Room = MaxLength - int(toPlainText().size() - textCursor().selectedText().size());
    if (Room > 0)
        textCursor().insertText(Source->text().left(Room));
}

TKELMMemoEdit::TKELMMemoEdit(QWidget* Parent)
    : TAdvSmoothPanel(Parent), FMemo(new TKELMMemo(this)), FKELMHint(new TKELMHint(this)) {
    FMemo->setFocusPolicy(Qt::StrongFocus);
    FMemo->installEventFilter(this);
    FMemo->viewport()->installEventFilter(this);
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    FAppearance.OnChange = [this] { ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor()); };
    Caption().SetLine(false);
    Caption().SetText(QString());
    Fill().SetRounding(3);
    resize(160, 160);
    setFocusPolicy(Qt::NoFocus);
    FKELMHint->SetHintAppearance(FSettingHint);
    ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
    SetScrollBars(ssNone);
}

TKELMMemoEdit::~TKELMMemoEdit() = default;

void TKELMMemoEdit::SetSettingHint(const TKELMHintAppearance& Value) {
    FSettingHint.Assign(Value);
    FKELMHint->SetHintAppearance(Value);
}

QStringList TKELMMemoEdit::Lines() const {
    const QString T = FMemo->toPlainText();
    return T.isEmpty() ? QStringList() : T.split(QLatin1Char('\n'));
}

void TKELMMemoEdit::SetLines(const QStringList& Value) {
    FLines = Value;
    if (FWindowCreated)
        FMemo->setPlainText(FLines.join(QLatin1Char('\n')));
}

QString TKELMMemoEdit::Text() const {
    QString T;
    for (const QString& Line : Lines())
        T += Line + QStringLiteral("\r\n");
    return T;
}

void TKELMMemoEdit::SetText(const QString& Value) {
    QString Plain = Value;
    Plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (Plain.endsWith(QLatin1Char('\n')))
        Plain.chop(1);
    const QStringList New = Plain.isEmpty() ? QStringList() : Plain.split(QLatin1Char('\n'));
    if (New != FLines)
        FLines = New;
    FMemo->setPlainText(FLines.join(QLatin1Char('\n')));
}

void TKELMMemoEdit::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    const bool H = Value == ssHorizontal || Value == ssBoth, V = Value == ssVertical || Value == ssBoth;
    FMemo->setHorizontalScrollBarPolicy(H ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FMemo->setVerticalScrollBarPolicy(V ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FMemo->setLineWrapMode(H ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    if (FWindowCreated)
        CreateWnd();
}

void TKELMMemoEdit::CreateWnd() {
    // A new window starts empty, as the desktop's re-created memo did.
    FWindowCreated = true;
    Fill().SetShadowOffset(0);
    Fill().SetRounding(3);
    SetText(QString());
    ApplyColors(Fill().BorderColor(), FAppearance.BackgroundColor());
}

void TKELMMemoEdit::showEvent(QShowEvent* Event) {
    TAdvSmoothPanel::showEvent(Event);
    if (!FWindowCreated)
        CreateWnd();
}

void TKELMMemoEdit::SetFont(const QFont& Value) {
    if (QFontDatabase::families().contains(Value.family()))
        FMemo->setFont(Value);
}

void TKELMMemoEdit::SetIsHasError(bool Value) {
    if (FIsHasError == Value)
        return;
    FIsHasError = Value;
    update();
}

int TKELMMemoEdit::SelStart() const {
    return FMemo->textCursor().selectionStart();
}

void TKELMMemoEdit::SetSelStart(int Value) {
    QTextCursor C = FMemo->textCursor();
    C.setPosition(Value);
    FMemo->setTextCursor(C);
}

int TKELMMemoEdit::SelLength() const {
    const QTextCursor C = FMemo->textCursor();
    return C.selectionEnd() - C.selectionStart();
}

QString TKELMMemoEdit::SelText() const {
    return FMemo->textCursor().selectedText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

void TKELMMemoEdit::SetFocus() {
    FMemo->moveCursor(QTextCursor::End);
    FMemo->setFocus();
}

bool TKELMMemoEdit::IsOver() const {
    const QWidget* W = WindowUnderCursor();
    return W && (W == this || W == FMemo || W == FMemo->viewport());
}

void TKELMMemoEdit::ApplyColors(TColor Border, TColor Background) {
    Fill().SetBorderColor(Border);
    SetFillColors(*this, Background);
    QPalette P = FMemo->palette();
    P.setColor(QPalette::Base, ToQColor(Background));
    P.setColor(QPalette::Text,
               ToQColor(isEnabled() ? FAppearance.FontColor() : FAppearance.FontDisableColor()));
    FMemo->setPalette(P);
}

void TKELMMemoEdit::ReDraw() {
    ApplyColors(FAppearance.BorderColorOf(FComponentState), FAppearance.BackgroundColorOf(FComponentState));
}

void TKELMMemoEdit::paintEvent(QPaintEvent* Event) {
    TAdvSmoothPanel::paintEvent(Event);
    const TKELMComponentState State =
        ChooseComponentState(isEnabled(), FIsShowError && FIsHasError, FIsShowFocus && FMemo->hasFocus(),
                             FIsShowFocus && IsOver());
    if (State != FComponentState) {
        FComponentState = State;
        ReDraw();
    }
}

void TKELMMemoEdit::resizeEvent(QResizeEvent* Event) {
    TAdvSmoothPanel::resizeEvent(Event);
    FMemo->setGeometry(5, 7, std::max(0, width() - 5 - 7), std::max(0, height() - 7 - 4));
}

void TKELMMemoEdit::MouseEnter() {
    TAdvSmoothPanel::MouseEnter();
    if ((IsOver() || FMemo->hasFocus()) && !FHint.isEmpty() && FIsUseKELMHint && !FKELMHint->isVisible()) {
        FKELMHint->SetHintAppearance(FSettingHint);
        FKELMHint->SetHintText(FHint);
        FKELMHint->SetIsError(FIsHasError);
        FKELMHint->ShowHint();
    }
    update();
}

void TKELMMemoEdit::MouseLeave() {
    if (FMemo->hasFocus() || (!IsOver() && FKELMHint->isVisible()))
        FKELMHint->hide();
    update();
    TAdvSmoothPanel::MouseLeave();
}

void TKELMMemoEdit::EnabledChanged() {
    FMemo->setEnabled(isEnabled());
    if (isEnabled()) {
        ApplyColors(FAppearance.BorderColor(), FAppearance.BackgroundColor());
        FMemo->moveCursor(QTextCursor::End);
    } else {
        ApplyColors(FAppearance.DisabledBorderColor(), FAppearance.DisableBackgroundColor());
    }
}

bool TKELMMemoEdit::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::Enter:
        MouseEnter();
        break;
    case QEvent::Leave:
        MouseLeave();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        break;
    case QEvent::KeyPress:
        if (Watched == FMemo) {
            auto* K = static_cast<QKeyEvent*>(Event);
            int Key = K->key();
            if (OnKeyDown)
                OnKeyDown(FMemo, Key, K->modifiers());
            if (Key == 0)
                return true;
            if (K->key() == Qt::Key_A && (K->modifiers() & Qt::ControlModifier)) {
                if (FMemo->isReadOnly()) {
                    FMemo->selectAll();
                    return true;
                }
                QChar C(1);
                if (OnKeyPress)
                    OnKeyPress(FMemo, C);
                return C.isNull();
            }
            if (OnKeyPress && !K->text().isEmpty()) {
                QChar C = K->text().at(0);
                OnKeyPress(FMemo, C);
                if (C.isNull())
                    return true;
            }
        }
        break;
    case QEvent::KeyRelease:
        if (Watched == FMemo && OnKeyUp)
            OnKeyUp(FMemo, static_cast<QKeyEvent*>(Event)->key());
        break;
    default:
        break;
    }
    return TAdvSmoothPanel::eventFilter(Watched, Event);
}
