#pragma once

// Why a control refuses, told the one way every input of the console tells it: the input's balloon
// in its error look, beside the control. It shows as soon as the reason comes while the manager
// works in the control (the focus is in it), and whenever the pointer is over the control (a
// disabled button too); a field's, once shown, stays beside it until the field takes what it was
// given, wherever the pointer and the focus go; a button's goes with the pointer. The
// console's own inputs keep their balloon in their input helper; this is the same for any other
// control: a plain list or spin box, a send button held off.

#include <QString>

#include <initializer_list>

class QWidget;
class TKELMHint;

// Reason for Control; an empty one takes the reason back. A control that is told the reason a
// balloon of its window shows already does not show it a second time.
void TellReason(QWidget* Control, const QString& Reason);
// The same shown at once wherever the focus is: for a reason that comes as the control is left.
void TellReasonNow(QWidget* Control, const QString& Reason);
// What Control was told; empty when it refuses nothing.
QString ToldReason(const QWidget* Control);

// The balloon of any control of Window showing Reason now (the inputs' own among them); none when
// it is shown nowhere.
TKELMHint* ShownReason(const QWidget* Window, const QString& Reason);

// The reason the first of Fields that refuses shows (the console's inputs' error hint, else the
// reason it was told or its tool tip); empty when none refuses.
QString FirstRefusal(std::initializer_list<const QWidget*> Fields);
// A window's send button held off (On false) for Reason, or back on: the button tells the reason
// while it is off, as its fields tell theirs; an empty reason holds it for no fault.
void HoldOffButton(QWidget* Button, bool On, const QString& Reason);
