#pragma once

// Which of an account's lists a message listed whole: a window's outcome may be in either, so an
// account counts as listed only once both came after the link came back.
enum class TTradeList { Positions, Orders, OptionPositions, Any };
