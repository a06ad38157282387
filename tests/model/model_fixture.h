/*
 * Routes log output into a string list for as long as one object lives, so that a test can check
 * what was logged and how often. The sink holds this, hence the ban on copying and the reset in
 * the destructor.
 */
#pragma once

#include "ClientLayer/LogUnit.h"

#include <QStringList>

// Captures the log lines of one test as "Caption|Kind|Text".
class TLogCapture {
public:
    TLogCapture() {
        SetLogSink([this](const QString& Text, const QString& Caption, int Kind, int) {
            Lines << Caption + QStringLiteral("|") + QString::number(Kind) + QStringLiteral("|") + Text;
        });
    }
    ~TLogCapture() { SetLogSink(nullptr); }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    int Count(const QString& Fragment) const {
        int N = 0;
        for (const QString& Line : Lines)
            N += Line.contains(Fragment) ? 1 : 0;
        return N;
    }
    QStringList Lines;
};
