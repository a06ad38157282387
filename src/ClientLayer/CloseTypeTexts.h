#pragma once

#include <QString>

// Texts of three small server code sets, in the current language: how a deal was closed, the kind
// of a deposit operation, and why a group operation on accounts failed.

// The text of close-type code 210..219; for any other code Text is left as it was.
void CloseTypeText(int Code, QString& Text);
// The code whose current text equals Text exactly; 0 for any other text.
int CloseTypeFromText(const QString& Text);
// The text of a group-operation error (the low byte of Code is used); empty for any other code.
QString GroupOperationErrorText(int Code);
