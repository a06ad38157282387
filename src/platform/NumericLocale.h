#pragma once

// Numbers in files never follow the desktop's locale. The application object takes the
// environment's locale for the C library at its creation (setlocale(LC_ALL, "")), and what
// formats or reads numbers through the C library (the workbook writer, printf, strtod) would then
// write "0,5" under a comma locale. Every program entry calls this right after creating its
// application object; the console shows and reads numbers in the manager's locale through QLocale,
// which does not depend on it.

// Sets the C library's numeric locale to "C", leaving its other categories (character types for
// file names and the like) as the environment gave them.
void KeepCNumericLocale();
