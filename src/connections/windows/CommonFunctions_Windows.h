#pragma once

// The connection check of the windows, with its notice. Main thread only.

// True when the main window's connection is up; otherwise the notice "Connection to the server is
// missing" (3000 ms) and false.
bool CheckServerConnected();
