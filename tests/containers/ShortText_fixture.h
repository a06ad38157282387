#pragma once

// A text field of the tests' own: the library's one view holds integers, and the text paths of
// the formats (quoting, whole-record values) need a text field. Used by the container tests
// and the formats fuzz target.

#include "ClientLayer/containers/Views.h"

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
