/*
 * Defines the lock the model shares and captions a journal file by its name, less four end
 * characters, and its size.
 */
#include "model/Structure_Types.h"

#include "ClientLayer/all_codes_Unit.h"

#include <algorithm>

namespace Structure {

std::recursive_mutex StructureLock;

QString TJournalFileInfo::FormattedFileName() const {
    return FileName.left(std::max<qsizetype>(0, FileName.size() - 4)) + QStringLiteral(" - ") +
           FormatFixed(double(FileSize) / 1024.0, 0, 15) + QStringLiteral(" Kb");
}

} // namespace Structure
