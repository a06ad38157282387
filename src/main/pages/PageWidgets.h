#pragma once

// The plain widgets every tab of the main window is made of, so that a page building its own
// controls looks like the tabs the window builds: a named panel, a named grid that starts as a
// bare header, and the light tool strip across the top of a page.

#include <QString>

class QWidget;
class TStringGrid;

namespace PageWidgets {

QWidget* NamedWidget(const QString& Name, QWidget* Parent);
// Empty until the grid heads give it its columns: a header across the whole width.
TStringGrid* NamedGrid(const QString& Name, QWidget* Parent);
// One row of 40 pixels while its controls fit; more rows where they do not.
QWidget* ToolStrip(const QString& Name, QWidget* Parent);

} // namespace PageWidgets
