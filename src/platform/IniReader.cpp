/*
 * Parses INI text into one flat hash and answers look-ups from it. The constructor reads a bounded
 * part of the file and hands it to Parse, which goes line by line and remembers the current
 * section. Storing and looking up both build their key with MakeKey, so they agree on blanks and
 * letter case.
 */
#include "platform/IniReader.h"

#include "platform/BoundedRead.h"

#include <QFile>

namespace {

QString MakeKey(const QString& Section, const QString& Key) {
    return Section.trimmed().toCaseFolded() + QLatin1Char('\n') + Key.trimmed().toCaseFolded();
}

} // namespace

TIniReader::TIniReader(const QString& FileName) {
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        return;
    Parse(ReadAtMost(F, MaxFileSize).left(MaxFileSize));
}

void TIniReader::Parse(QByteArrayView Text) {
    // UTF-8 when it is valid (a byte-order mark is dropped), else the 8-bit text as Latin-1.
    QByteArrayView Bytes = Text;
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        Bytes = Bytes.sliced(3);
    QString Whole = QString::fromUtf8(Bytes);
    if (Whole.contains(QChar::ReplacementCharacter))
        Whole = QString::fromLatin1(Bytes);
    QString Section;
    const QStringList Lines = Whole.split(QLatin1Char('\n'));
    for (QString Line : Lines) {
        Line = Line.trimmed();
        if (Line.isEmpty() || Line.startsWith(QLatin1Char(';')))
            continue;
        if (Line.startsWith(QLatin1Char('['))) {
            const qsizetype End = Line.indexOf(QLatin1Char(']'));
            // Without a closing bracket the rest of the line is the name.
            Section = End > 0 ? Line.mid(1, End - 1) : Line.mid(1);
            continue;
        }
        const qsizetype Eq = Line.indexOf(QLatin1Char('='));
        // Skips a line with no "=" or with nothing before it; "a=b=c" gives key "a" and value
        // "b=c".
        if (Eq <= 0)
            continue;
        QString Value = Line.mid(Eq + 1).trimmed();
        // The length test keeps a lone quote from counting as both ends.
        if (Value.size() >= 2 && (Value.front() == QLatin1Char('"') || Value.front() == QLatin1Char('\'')) &&
            Value.back() == Value.front())
            Value = Value.mid(1, Value.size() - 2);
        const QString Key = MakeKey(Section, Line.left(Eq));
        if (!FValues.contains(Key))
            FValues.insert(Key, Value.left(MaxValueLength));
    }
}

// A key with nothing after its "=" gives an empty string, not Default.
QString TIniReader::ReadString(const QString& Section, const QString& Key, const QString& Default) const {
    return FValues.value(MakeKey(Section, Key), Default);
}

bool TIniReader::HasKey(const QString& Section, const QString& Key) const {
    return FValues.contains(MakeKey(Section, Key));
}
