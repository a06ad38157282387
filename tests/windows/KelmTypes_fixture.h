#pragma once

// Shared set-up of the tests of the shared types module's widget routines.

#include <QString>

class QWidget;

// The application object the widget tests need (created once).
void EnsureKelmTypesApplication();
// Writes the widget's picture to the artifacts folder as windows/<Name>.png.
void SaveKelmTypesPng(QWidget* Widget, const QString& Name);
