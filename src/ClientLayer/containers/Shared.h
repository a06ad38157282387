#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

// Item procedures chosen by size: specialised for the common sizes, general otherwise.
using TSwapProc = void (*)(std::byte* A, std::byte* B, std::byte* Temp, size_t Size);
using TMoveProc = void (*)(const std::byte* Source, std::byte* Destination, size_t Count);
using TClearProc = void (*)(std::byte* Destination, size_t Count);

TSwapProc SwapProcFor(size_t Size);
TMoveProc MoveProcFor(size_t Size);
TClearProc ClearProcFor(size_t Size);
// Whether a specialised routine serves the size (the general one does otherwise).
bool HasSpecialSwap(size_t Size);
bool HasSpecialClear(size_t Size);

// Sorted character sets: "+-0123456789" for integers; that plus "eE" and the locale's decimal
// separator for numbers read from text.
const std::string& IntegerSet();
const QString& NumberSet();
bool InSet(char C, const std::string& Set);
bool InSet(QChar C, const QString& Set);

// Splits a text into the runs of the characters of a set.
struct TStrTokenA {
    std::string Symbols;
    std::string Text;
    int Pos = 1;
    std::string Token;

    TStrTokenA(const std::string& AText, const std::string& ASymbols);
    // The next run; false (and an empty token) once the text is exhausted.
    bool Next();
};

// The number of runs of integer characters in the text.
int TokenCount(const std::string& Text);

// Insertion sort up to 76 items, else quicksort around the middle item.
void HybridSort(int32_t* Items, int Count);
void HybridSort(char16_t* Items, int Count);
void HybridSort(char* Items, int Count);

// The first occurrence of Pattern in the zero-terminated Text; an empty pattern matches at
// the end of the text; none gives nullptr.
const char16_t* WideStrPos(const char16_t* Text, const char16_t* Pattern);
