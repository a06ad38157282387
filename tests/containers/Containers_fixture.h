#pragma once

// What the container tests share: a short text field (the library's one view holds integers,
// and the text paths of the formats need a text field), the AA tree shape check, and helpers.

#include "ClientLayer/containers/AATree.h"
#include "ClientLayer/containers/Vector.h"
#include "ClientLayer/containers/Views.h"

#include <functional>
#include <string>
#include <vector>

// A text of at most 7 UTF-16 units kept in the item: a 2-byte length and the units (16 bytes).
class TTShortText : public TTCustom {
public:
    static constexpr int cUnits = 7;
    explicit TTShortText(TCCustom* AContainer = nullptr);
    static TTCustom* Class(TCCustom* Container) { return new TTShortText(Container); }
    TViewClass ViewClass() const override { return &Class; }

    QString Value(int32_t Handle) const;
    void Store(int32_t Handle, const QString& Value);

    QVariant GetAsVariant(int32_t Handle) const override;
    void SetAsVariant(int32_t Handle, const QVariant& Value) override { Store(Handle, Value.toString()); }
    int32_t GetHandleOf(const QVariant& Value) const override;
    QByteArray GetAsAnsiStr(int32_t Handle) const override;
    void SetAsAnsiStr(int32_t Handle, const QByteArray& Value) override;
    QString GetAsWideStr(int32_t Handle) const override { return Value(Handle); }
    void SetAsWideStr(int32_t Handle, const QString& Value) override { Store(Handle, Value); }
    int32_t AddList(const TConstArray& Items) override;
    int32_t AddTo(int32_t Handle, TTCustom* View) override;

private:
    static std::vector<std::byte> Item(const QString& Value);
};

// Levels, parent links and key order of an AA tree of integer keys; adds a test failure for
// every broken rule.
void CheckTree(TCAATree& Tree);

// The values of an integer view in storage order (or backwards).
std::vector<int32_t> Walk(const TTInteger& View, bool Backwards = false);

// Runs the call; true when it raised a container error whose text starts with Message.
bool RaisesContainerError(const std::function<void()>& Call, const std::string& Message);
