#include "main/parts/MainStatusBar.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/DateTimeUnit.h"
#include "ClientLayer/KelmTypes.h"
#include "NetworkLayer/Unit_Server.h"
#include "NetworkLayer/messages/ServerMessagesLink.h"
#include "components/KELMMemoMessage/AdvStatusBarWithoutBorder.h"
#include "connections/windows/BrandedPreloader.h"
#include "connections/windows/NotificationForm.h"
#include "grids/AccountGridFill.h"
#include "grids/mrServerPagination.h"
#include "model/Quote.h"
#include "platform/MainThreadCall.h"
#include "platform/widgets/AdvOfficeStatusBar.h"
#include "platform/widgets/PlatformHooks.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The server's time of day in the locale's long time, two digits a field.
QString ServerTimeText(TDateTime Time) {
    return ShortFormatLongTimeText(Time);
}
} // namespace

const QString TMainStatusBar::sOffline = QStringLiteral("Offline");
const QString TMainStatusBar::sConnecting = QStringLiteral("Connecting");

TMainStatusBar::TMainStatusBar(IMainForm& Session, QWidget& Window, THooks Hooks)
    : FSession(Session), FWindow(Window), FHooks(std::move(Hooks)) {}

// --- Status bar ---

void TMainStatusBar::CreateStatusBar(QWidget* Central) {
    auto* Column = static_cast<QVBoxLayout*>(Central->layout());
    MainStatusBar = new TAdvStatusBarWithoutBorder(Central);
    MainStatusBar->SetStyler(TAdvStatusBarWithoutBorder::Office2013WhiteStyler());
    MainStatusBar->setObjectName(QStringLiteral("MainStatusBar"));
    MainStatusBar->setFixedHeight(24);
    MainStatusBar->Panels() = {TAdvOfficeStatusPanel{}, TAdvOfficeStatusPanel{}, TAdvOfficeStatusPanel{},
                               TAdvOfficeStatusPanel{}};
    Column->addWidget(MainStatusBar);
    AdvPrgrssBrUpdate = new QProgressBar(MainStatusBar);
    AdvPrgrssBrUpdate->setObjectName(QStringLiteral("AdvPrgrssBrUpdate"));
    AdvPrgrssBrUpdate->setTextVisible(false);
    AdvPrgrssBrUpdate->hide();
}

QLabel* TMainStatusBar::CreateSmallRoundProgress(QWidget* Parent) {
    SmallRoundProgress = new QLabel(Parent);
    SmallRoundProgress->setObjectName(QStringLiteral("SmallRoundProgress"));
    SmallRoundProgress->setText(QStringLiteral("\u25CC"));
    SmallRoundProgress->setStyleSheet(QStringLiteral("color:#4E9BE8;font-size:16px;"));
    return SmallRoundProgress;
}

void TMainStatusBar::CreateRealServerTimeTmr() {
    RealServerTimeTmr = new TTimer(&FWindow);
    RealServerTimeTmr->SetInterval(1000);
    RealServerTimeTmr->OnTimer = [this] { RealServerTimeTmrTimer(); };
}

QString TMainStatusBar::StatusPanelText(int Panel) const {
    return Panel >= 0 && Panel < MainStatusBar->Panels().size() ? MainStatusBar->Panels()[Panel].Text
                                                                : QString();
}

int TMainStatusBar::StatusPanelWidth(int Panel) const {
    return Panel >= 0 && Panel < MainStatusBar->Panels().size() ? MainStatusBar->Panels()[Panel].Width : 0;
}

void TMainStatusBar::SetStatusPanelText(int Panel, const QString& Text) {
    if (Panel < 0 || Panel >= MainStatusBar->Panels().size())
        return;
    MainStatusBar->Panels()[Panel].Text = Text;
    MainStatusBar->update();
}

void TMainStatusBar::ResizeStatusBar() {
    QList<TAdvOfficeStatusPanel>& P = MainStatusBar->Panels();
    const QFontMetrics M(MainStatusBar->font());
    P[1].Width = M.horizontalAdvance(P[1].Text) + 40;
    const QString TimeText = ServerTimeText(FSession.ServerTime);
    P[2].Width = std::max({M.horizontalAdvance(sConnecting), M.horizontalAdvance(sOffline),
                           M.horizontalAdvance(TimeText)}) +
                 25;
    if (TrafficDisplay)
        P[3].Width = M.horizontalAdvance(P[3].Text) + (FWindow.isMaximized() ? 20 : 35);
    P[0].Width = std::max(0, MainStatusBar->width() - P[1].Width - P[2].Width - P[3].Width);
    MainStatusBar->update();
}

void TMainStatusBar::UpdateStatusBarServerTime() {
    if (std::abs(FSession.ServerTime - FSession.SavedServerTime) * 86400.0 < 1.0)
        return;
    // The first server time after a login: the month periods follow the server's date.
    if (FSession.SavedServerTime == 0)
        FHooks.FirstServerTime();
    // The clock stands for the link being up: quotes held back while a page loaded and taken once
    // the link went leave "Offline" as it is.
    TServerInterAction* Link = FHooks.Link();
    if (Link && Link->Connected())
        SetStatusPanelText(2, ServerTimeText(FSession.ServerTime));
    FSession.SavedServerTime = FSession.ServerTime;
}

void TMainStatusBar::UpdateStatusBarTraffic() {
    // Only a live link counts: a lost one's figures are not shown while another is sought.
    TServerInterAction* Link = FHooks.Link();
    if (AdvPrgrssBrUpdate->isVisible() || !Link || !Link->Connected())
        return;
    const qint64 Sent = Link->GetSendByte() / 1024;
    const qint64 Received = Link->GetReceivedBytes() / 1024;
    if (Sent == TrafficSended && Received == TrafficReceived)
        return;
    TrafficSended = Sent;
    TrafficReceived = Received;
    const QString Text = QStringLiteral("%1/%2 Kb").arg(Received).arg(Sent);
    const bool Resize = Text.size() != StatusPanelText(3).size();
    SetStatusPanelText(3, Text);
    if (Resize)
        ResizeStatusBar();
}

void TMainStatusBar::ResetTrafficCounter() {
    // The counter is that of one link: a new one starts from nothing.
    TrafficSended = 0;
    TrafficReceived = 0;
    SetStatusPanelText(3, QString());
    ResizeStatusBar();
}

void TMainStatusBar::ShowLastRowInStatusBar(TStringGrid* Grid) {
    SetStatusPanelText(0, LastRowStatusText(Grid));
}

void TMainStatusBar::ShowUpdateProgress(qintptr Total, qintptr Done) {
    if (Total >= 0) {
        AdvPrgrssBrUpdate->setGeometry(MainStatusBar->PanelRect(3).adjusted(2, 3, -2, -3));
        AdvPrgrssBrUpdate->show();
        TrafficDisplay = false;
        MainStatusBar->Panels()[3].Width = 60;
        SetStatusPanelText(3, QString());
        // A total of 0 leaves an empty bar, not a busy one.
        AdvPrgrssBrUpdate->setMaximum(int(std::max<qintptr>(1, Total)));
        AdvPrgrssBrUpdate->setValue(int(std::clamp<qintptr>(Done, 0, std::max<qintptr>(1, Total))));
        return;
    }
    AdvPrgrssBrUpdate->hide();
    TrafficDisplay = true;
    if (TServerInterAction* Link = FHooks.Link())
        SetStatusPanelText(
            3,
            QStringLiteral("%1/%2 Kb").arg(Link->GetReceivedBytes() / 1024).arg(Link->GetSendByte() / 1024));
}

void TMainStatusBar::RealServerTimeTmrTimer() {
    constexpr double cSecond = 1.0 / 86400.0;
    FSession.RealServerTime += cSecond;
    FSession.CorrectionalLocalTime += cSecond;
    TServerInterAction* Link = FHooks.Link();
    if (Link && Link->Connected() &&
        std::abs(NowAsDateTime() - FSession.CorrectionalLocalTime) * 86400000.0 > 50000.0)
        Link->GetServerTime(FSession.AnswerHandler(), mptHigh, 1);
}

// --- Busy indicators ---

void TMainStatusBar::ShowPreloader(int PreloaderTimeout, int ShowSecond,
                                   std::function<void()> OnTimeoutProcedure) {
    RunOnMainThread([&] {
        if (FHooks.Closed())
            return;
        ::ShowPreloader(
            &FWindow, FHooks.ActiveGridWidget(), PreloaderTimeout, ShowSecond, std::move(OnTimeoutProcedure),
            [this] { OnShowPreloader(); }, [this] { OnHidePreloader(); });
    });
}

void TMainStatusBar::HidePreloader() {
    ::HidePreloader();
}

bool TMainStatusBar::IsPreloaderShown() {
    // Shown or about to appear: a wait that ends before its indicator appears still ends it.
    return BrandedPreloader != nullptr;
}

void TMainStatusBar::CenterPreloader() {
    if (BrandedPreloader && BrandedPreloader->isVisible())
        BrandedPreloader->SetCenterPositionRelativeTo();
}

void TMainStatusBar::OnShowPreloader() {
    SetLockMainContent(true);
}

void TMainStatusBar::OnHidePreloader() {
    SetLockMainContent(false);
    FHooks.PreloaderHidden();
}

bool TMainStatusBar::AskNotification(const QString& Text, bool AutoHide) {
    if (FHooks.AskRetry)
        return FHooks.AskRetry(Text);
    auto* Notice = new TNotificationForm(&FWindow, Text, AutoHide, 3000, Qt::black, 102);
    FNotification = Notice;
    const int Result = Notice->ShowModal();
    delete FNotification.data();
    return Result == TNotificationForm::mrOk;
}

void TMainStatusBar::ShowNotification() {
    if (FNotificationShowing || FHooks.Closed())
        return;
    // A minimised window keeps the notice until it is shown again.
    if (FWindow.isMinimized()) {
        FNotificationHidden = true;
        FHooks.Note(QStringLiteral("RetryNotice kept"));
        return;
    }
    FNotificationHidden = false;
    FNotificationShowing = true;
    FHooks.Note(QStringLiteral("RetryNotice"));
    TServerPaginator* SP = FHooks.ServerPaging();
    // The page waited for its whole time: it, and any asked for before it, will not come now.
    if (SP)
        SP->GiveUpLoad();
    const bool Retry = AskNotification(cNFMessage, false);
    FNotificationShowing = false;
    const bool PagedInView = SP && SP->Entry(FHooks.ActiveTabGridType());
    if (Retry && !FSession.LocalPagination && PagedInView) {
        SP->SendMessage();
        return;
    }
    if (!Retry)
        HidePreloader();
    // The page asked for is not asked again: nothing waits for it any more.
    if (SP)
        SP->CancelLoad(SP->RunningLoad());
}

void TMainStatusBar::ShowNotification(const QString& NotificationMessage, bool AutoHide) {
    if (!AskNotification(NotificationMessage, AutoHide))
        HidePreloader();
}

void TMainStatusBar::SignLoaderStartStop(bool IsStart) {
    SmallRoundProgress->setVisible(IsStart);
    // The top bar the sign sits in.
    SmallRoundProgress->parentWidget()->repaint();
}

void TMainStatusBar::SetLockMainContent(bool Value) {
    if (FIsLockMainContent == Value)
        return;
    FIsLockMainContent = Value;
    if (Value)
        LockContent();
    else
        UnLockContent();
}

void TMainStatusBar::SetControlTreeEnabled(QWidget* Control, bool Enabled) {
    if (!Control)
        return;
    // A control's own switch, not the state its disabled parent gives it; the window's unnamed inner
    // parts follow their named parent, and so do Qt's own (viewports, scroll bar holders), whose
    // names repeat in every scroll area and could not be told apart when the state comes back.
    if (!Control->objectName().isEmpty() && !Control->objectName().startsWith(QLatin1String("qt_"))) {
        ComponentsStateDictionary.Add(Control->objectName(), !Control->testAttribute(Qt::WA_ForceDisabled));
        Control->setEnabled(Enabled);
    }
    for (QWidget* Child : Control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        SetControlTreeEnabled(Child, Enabled);
}

void TMainStatusBar::LockContent() {
    FHooks.Tabs()->setEnabled(false);
    for (QWidget* Panel : FHooks.ContentPanels())
        SetControlTreeEnabled(Panel, false);
}

void TMainStatusBar::UnLockContent() {
    FHooks.Tabs()->setEnabled(true);
    ComponentsStateDictionary.RestoreState([this](const QString& Name, bool IsEnabled) {
        // A control switched on while the content was locked (by the link's return, a load that
        // ended) was made ready then: it stays on, as if its state had been recorded.
        if (QWidget* W = FWindow.findChild<QWidget*>(Name))
            W->setEnabled(IsEnabled || !W->testAttribute(Qt::WA_ForceDisabled));
    });
}
