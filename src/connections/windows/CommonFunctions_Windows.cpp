/*
 * Checks the server connection and shows a notice when it is down, or when there is no main
 * window.
 */
#include "connections/windows/CommonFunctions_Windows.h"

#include "ClientLayer/Captions.h"
#include "connections/windows/SystemMessage.h"
#include "windows/WindowClasses.h"

bool CheckServerConnected() {
    IMainWindow* Main = MainWindow();
    if (Main && Main->IsServerConnected())
        return true;
    ShowSystemMessage(Main ? Main->MainWindowWidget() : nullptr, cMCPNoConnectToServer, 3000);
    return false;
}
