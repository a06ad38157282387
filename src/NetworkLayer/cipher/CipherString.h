#pragma once

#include <QByteArray>

// Base64 of cipher streams: the standard alphabet with "=" padding and no line breaks.

QByteArray Base64Encode(const QByteArray& Bytes);

// Lenient like the stored texts expect: any character from "+" to "z" is taken (those outside the
// alphabet, and "=" in a group's first two places, count as the value 127). A character outside
// that range raises "Invalid Base64 Character"; a text whose length is not a multiple of four
// raises "Invalid Base64 Text" (its last group would be incomplete).
QByteArray Base64Decode(const QByteArray& Text);
