#pragma once

// One copy of a text that many model objects hold (a country, a city, a first name): the decoders
// pass such texts through SharedText, and equal texts share one buffer instead of one each.

#include <QString>

namespace Structure {

// A text equal to Text whose buffer is shared with every earlier equal text passed here. Any thread.
QString SharedText(const QString& Text);

} // namespace Structure
