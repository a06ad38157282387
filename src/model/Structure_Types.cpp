#include "model/Structure_Types.h"

#include "ClientLayer/LogUnit.h"
#include "model/Structure_Lists.h"

#include <algorithm>

namespace Structure {

std::recursive_mutex StructureLock;

void LogArrayActionError(const char* Where, const QString& What) {
    LogMessage(QString::fromLatin1(Where) + What, QStringLiteral("Info"), 0, -1);
}

QString TJournalFileInfo::FormattedFileName() const {
    return FileName.left(std::max<qsizetype>(0, FileName.size() - 4)) + QStringLiteral(" - ") +
           FormatFixed(double(FileSize) / 1024.0, 0, 15) + QStringLiteral(" Kb");
}

} // namespace Structure
