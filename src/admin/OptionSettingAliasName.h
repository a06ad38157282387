#pragma once

// The option alias names dialog: the display names of the four option types, renamed on the server
// (request 2068). The window waits, locked, for the answer: it closes on success and keeps the
// typed names on a refusal or when no answer comes within the wait's bound. Modal; kept in its
// module variable. Main thread only.

#include "windows/WindowClasses.h"

#include <QPointer>

class IMainForm;
class QLabel;
class QLineEdit;
class QPushButton;
class TEditorWait;

class TOptionSettingAliasNameFrm : public TServerMessageDependingWindow {
    Q_OBJECT
public:
    TOptionSettingAliasNameFrm(QWidget* AOwner, IMainForm& Main);

    void InitForm();
    void InitLang();
    void EditChange();
    void ChangeNameBtnClick();
    void CloseButtonClick() { close(); }
    void LockForm() override;
    void UnLockForm() override;

    QLineEdit* ExpressEdt = nullptr;
    QLineEdit* ClassicEdt = nullptr;
    QLineEdit* OneTouchEdt = nullptr;
    QLineEdit* RangeEdt = nullptr;
    QPushButton* ChangeNameBtn = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    QList<QLineEdit*> Edits() const { return {ExpressEdt, ClassicEdt, OneTouchEdt, RangeEdt}; }
    IMainForm& FMain;
    TEditorWait* FWait;
};

extern QPointer<TOptionSettingAliasNameFrm> OptionSettingAliasNameFrm;
// Creates the window (owner Owner) and shows it modally.
void ShowOptionSettingAliasNameFrm(QWidget* Owner, IMainForm& Main);
