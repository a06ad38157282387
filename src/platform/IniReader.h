#pragma once

// A read-only INI file as the desktop platform reads it: section and key names ignore letter
// case, a value is the text after the first "=" without surrounding blanks and one pair of
// matching quotes; no escapes, no lists. The first of repeated keys wins.

#include <QByteArrayView>
#include <QHash>
#include <QString>

class TIniReader {
public:
    // Larger files and longer values are cut to these bounds.
    static constexpr qint64 MaxFileSize = 1024 * 1024;
    static constexpr int MaxValueLength = 4096;

    TIniReader() = default;
    // A missing or unreadable file gives an empty reader (every key its default).
    explicit TIniReader(const QString& FileName);
    void Parse(QByteArrayView Text);

    QString ReadString(const QString& Section, const QString& Key, const QString& Default) const;
    bool HasKey(const QString& Section, const QString& Key) const;

private:
    QHash<QString, QString> FValues; // "section\nkey", both case-folded
};
