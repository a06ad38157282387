#pragma once

// The caption and popup tables: the text of each named control and the items of each popup, as data.
//
// A caption pairs the control's object name with the caption variable whose current text it shows.
// InitLang writes them all; a name may stand for an action, a menu, a menu item, a label, a button,
// a sub-page button or (its placeholder) an edit.

#include <QString>

#include <vector>

struct TControlCaption {
    const char* Name;
    const QString* Caption;
};

const std::vector<TControlCaption>& ControlCaptionTable();

// One item of a popup menu the window builds: a plain item, a submenu, a separator or one of the
// window's actions. Items of a submenu name it as their Parent.
enum TPopupItemKind { pkItem, pkSubmenu, pkSeparator, pkAction };
struct TPopupItem {
    const char* Popup;
    const char* Name;
    TPopupItemKind Kind = pkItem;
    const char* Parent = nullptr;
};

const std::vector<TPopupItem>& PopupItemTable();
