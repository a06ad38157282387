#pragma once

// The folders a test program works with. Their values are compiled into one small file per test
// program, not into each test's object, so that a clone in another folder reuses the compiler cache.

#include <QString>

namespace TestPaths {
// The build tree's artifacts/ folder (pictures and reports of the tests).
QString Artifacts();
// The data/ folder beside the program's tests.
QString Data();
// The build tree's top folder (the programs under test).
QString BinaryDir();
// The source tree's top folder.
QString SourceDir();
// The walker library the end-to-end walk preloads into the program; empty in other programs.
QString Walker();
} // namespace TestPaths
