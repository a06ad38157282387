#pragma once

// Names and dates of the server's journal files as the console lists and stores them.

#include "ClientLayer/DateTimeUnit.h"

#include <QString>

namespace JournalFiles {

// The name a journal file of the server is listed and stored under: the name the link stores a
// received file under (no folder part, the extension replaced by "txt").
QString LocalName(const QString& ServerName);

// The date in a journal file's name: the text between the first "journal" and the extension, as
// day.month.year (two- or four-digit year; two digits count from 2000). False when there is none.
bool FileDate(const QString& FileName, TDateTime& Date);

} // namespace JournalFiles
