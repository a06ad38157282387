#pragma once

// The names the order windows' headers use without their definitions: the console and link they
// act through, their wait, the controls they show and the model objects they look up by ID.

class IMainForm;
class ITradeHost;
class TRequestWait;

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLocale;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTimeEdit;
class QWidget;

namespace Structure {
class TData;
class TGroup;
class TPendingOrder;
class TPosition;
class TSymbol;
class TTrader;
} // namespace Structure
