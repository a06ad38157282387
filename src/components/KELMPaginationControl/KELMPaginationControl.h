#pragma once

#include "platform/widgets/AdvSmoothPanel.h"

#include <QList>
#include <QStringList>

// The page bar under the paged grids: page-number buttons between Previous and Next, centred in
// its parent, with "..." gaps when there are more pages than buttons. The owner sets PageCount
// and CurrentPage, reads CurrentPage in OnPageChanged and sets IsCanChangePage to False while a
// page loads. The owner calls Loaded once its settings are made (it creates Previous and Next).

enum TButtonsState { bsDefault, bsHover, bsPressed, bsSelected, bsDisabled, bsSelectedDisabled };

class TKELMPaginationButtonSettings {
    KELM_PROPERTY(TColor, Normal, clBlack)
    KELM_PROPERTY(TColor, Hover, clBlack)
    KELM_PROPERTY(TColor, Pressed, clBlack)
    KELM_PROPERTY(TColor, Selected, clBlack)
    KELM_PROPERTY(TColor, Disabled, clBlack)
    KELM_PROPERTY(TColor, SelectedDisabled, clBlack)
    KELM_PROPERTY(TColor, NormalCaption, clBlack)
    KELM_PROPERTY(TColor, SelectedCaption, clBlack)
    KELM_PROPERTY(TColor, DisabledCaption, clBlack)
    KELM_PROPERTY(TColor, SelectedDisabledCaption, clBlack)

public:
    void Assign(const TKELMPaginationButtonSettings& Source);
    // The fill and caption colour of a look; an unknown state leaves both unchanged.
    void GetColors(TButtonsState State, TColor& FillColor, TColor& CaptionColor) const;

private:
    void Changed() {}
};

class TKELMNavigationButtonImages {
public:
    TAdvGDIPPicture ButtonPictureNormal;
    TAdvGDIPPicture ButtonPictureDisabled;
    int PictureLeft = 0;
    int PictureTop = 0;
    // The two pictures, not the offsets.
    void Assign(const TKELMNavigationButtonImages& Source);
    const TAdvGDIPPicture& GetPicture(TButtonsState State) const;
};

// The captions of the number buttons from left to right. MaxButtons is taken as at least 5 and
// CurrentPage is kept within 1..PageCount, so the labels never outnumber the buttons.
QStringList BuildPageLabels(int MaxButtons, int PageCount, int CurrentPage);

class TKELMNavigation : public TAdvSmoothPanel {
    Q_OBJECT
public:
    static constexpr int PrevTag = -10;
    static constexpr int NextTag = -20;
    static constexpr int GapTag = -1;

    explicit TKELMNavigation(QWidget* Parent = nullptr);
    ~TKELMNavigation() override;

    // After the owner's settings: creates Previous and Next and builds the number buttons.
    void Loaded();

    const TAdvSmoothPanelCaption& NumberButtonsCaption() const { return FNumberButtonsCaption; }
    void SetNumberButtonsCaption(const TAdvSmoothPanelCaption& Value);
    int ButtonsWidth() const { return FButtonsWidth; }
    void SetButtonsWidth(int Value) { FButtonsWidth = Value; }
    int ButtonsHeigth() const { return FButtonsHeigth; }
    void SetButtonsHeigth(int Value) { FButtonsHeigth = Value; }
    int ButtonsSpacing() const { return FButtonsSpacing; }
    void SetButtonsSpacing(int Value) { FButtonsSpacing = Value; }
    QMargins ButtonsContainerPadding() const { return FButtonsContainerPadding; }
    void SetButtonsContainerPadding(const QMargins& Value);
    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool Value);
    TKELMPaginationButtonSettings& NumberButtonsSetting() { return FNumbersButtonsSetting; }
    TKELMPaginationButtonSettings& NavigationButtonsSetting() { return FNavigationButtonSetting; }
    const TGDIPFill& NumberButtonsFill() const { return FNumbersButtonsFill; }
    // Copies the fill and rebuilds the number buttons.
    void SetNumberButtonsFill(const TGDIPFill& Value);
    const TGDIPFill& NavigationButtonsFill() const { return FNavigationButtonFill; }
    void SetNavigationButtonsFill(const TGDIPFill& Value);
    void SetPrevButtonPictures(const TKELMNavigationButtonImages& Value);
    void SetNextButtonPictures(const TKELMNavigationButtonImages& Value);

    int CurrentPage() const { return FCurrentPage; }
    // Stored as given and the buttons relabelled; call ChangeNavigationEnableState afterwards.
    void SetCurrentPage(int Value);
    int PageCount() const { return FPageCount; }
    void SetPageCount(int Value);
    int MaxPageButtonsCount() const { return FMaxPageButtonsCount; }
    // Used at the next rebuild.
    void SetMaxPageButtonsCount(int Value) { FMaxPageButtonsCount = Value; }
    bool IsCanChangePage() const { return FIsCanChangePage; }
    void SetIsCanChangePage(bool Value) { FIsCanChangePage = Value; }

    // Sizes the bar to its buttons and centres it in its parent.
    void SetCenterPosition();
    // Previous enabled above page 1, Next below the last page.
    void ChangeNavigationEnableState();

    // Sender: the clicked button.
    std::function<void(QObject*)> OnPageChanged;
    // Stored; nothing raises them.
    std::function<void(QObject*)> OnNextButtonClick;
    std::function<void(QObject*)> OnPrevButtonClick;

    TAdvSmoothPanel* PrevButton() const { return FPrevButton; }
    TAdvSmoothPanel* NextButton() const { return FNextButton; }
    TAdvSmoothPanel* ButtonsContainer() const { return FButtonsContainer; }
    const QList<TAdvSmoothPanel*>& NumberButtons() const { return FButtonsList; }

    void PaintButtonState(TAdvSmoothPanel* Button, TButtonsState State);

protected:
    void EnabledChanged() override;

private:
    int ButtonCount() const;
    void BuildNumberButtons();
    void RelabelButtons();
    void ArrangeButtons();
    void ApplyHideRule();
    void SetupNavigationButton(TAdvSmoothPanel* Button, const TKELMNavigationButtonImages& Pictures);
    void NumberClick(TAdvSmoothPanel* Button);
    void PrevClick(TAdvSmoothPanel* Button);
    void NextClick(TAdvSmoothPanel* Button);

    QList<TAdvSmoothPanel*> FButtonsList;
    int FCurrentPage = 0;
    int FPageCount = 0;
    int FMaxPageButtonsCount = 0;
    int FButtonsWidth = 0;
    int FButtonsHeigth = 0;
    int FButtonsSpacing = 0;
    int FTotalNumbersButtonWidth = 0;
    bool FAutoHide = false;
    TAdvSmoothPanelCaption FNumberButtonsCaption;
    TAdvSmoothPanel* FNextButton = nullptr;
    TAdvSmoothPanel* FPrevButton = nullptr;
    TAdvSmoothPanel* FButtonsContainer;
    QMargins FButtonsContainerPadding;
    TGDIPFill FNumbersButtonsFill;
    TGDIPFill FNavigationButtonFill;
    TKELMPaginationButtonSettings FNumbersButtonsSetting;
    TKELMPaginationButtonSettings FNavigationButtonSetting;
    TKELMNavigationButtonImages FPrevButtonPictures;
    TKELMNavigationButtonImages FNextButtonPictures;
    bool FIsCanChangePage = true;
};

// The look the main window gives its page bars: flat number buttons with the current page
// highlighted and chevron arrows. The owner still places the bar and calls Loaded.
void SetPageBarLook(TKELMNavigation* Bar);
