// The notices' tests run on the manager's screen, 1280 x 800, not on the offscreen platform's
// default one: set before the test program makes its application object.

#include "TestPaths.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

const bool cManagersScreen = [] {
    qputenv("QT_QPA_PLATFORM",
            QByteArray("offscreen:configfile=") + (TestPaths::Data() + "/screen-1280x800.json").toLocal8Bit());
    return true;
}();

} // namespace
