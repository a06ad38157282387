#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Percent-encoding of texts for URL queries and form bodies: the UTF-8 bytes of the text; letters,
// digits and ! $ ' ( ) * - . @ _ stay, a blank becomes "+", every other byte "%" and two upper-case
// hexadecimal digits.
QByteArray EncodeUrlText(const QString& Text);

// "name=value" pairs, both encoded, joined by "&", in the given order.
QByteArray EncodeForm(const QList<QPair<QString, QString>>& Fields);
