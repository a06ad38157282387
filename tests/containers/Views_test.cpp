// Typed views and the integer view: text in and out, navigation, records and imports, value
// conversions, the list, stack and queue operations and the value orders.

#include "Containers_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// Tests the typed views, chiefly the integer view, as the layer that turns texts, constants,
// Variants and foreign objects into items and back. Input is written through one kind of call and
// read back as plain integers, so both the conversion and the resulting order are checked.
// Conversions that fail must leave the stored item as it was, which the tests show by storing a
// known value first. The last tests cover list ends, comparison functions and a map whose values
// are given in other types.
TEST(Views, TextOutAndIn) {
    TTInteger List;
    List.Add(1);
    List.Add(2);
    List.Storage()->SetLineBreak(QStringLiteral(";"));
    EXPECT_EQ(List.GetTextDecorated(QStringLiteral("["), QStringLiteral("]")), QStringLiteral("[1];[2]"));
    // Decorators handed to a call hold for that call only, so the storage's own ones are still
    // empty.
    EXPECT_TRUE(List.Storage()->FieldBeginDecorator().isEmpty());
    EXPECT_TRUE(List.Storage()->FieldEndDecorator().isEmpty());
    // The line form puts the field separator, a space, between items and ignores the line break
    // set above.
    EXPECT_EQ(List.GetTextLineDecorated(QStringLiteral("<"), QStringLiteral(">")), QStringLiteral("<1> <2>"));
    EXPECT_EQ(List.WideText(), QStringLiteral("1;2"));

    // A failing text keeps what was converted before the bad piece: in the third case the 1 is
    // added, the empty piece raises, and the 2 is never reached.
    struct TCase {
        const char* Name;
        QString Text;
        std::vector<int32_t> Items; // empty with Fails: the conversion fails on the way
        bool Fails;
    } Cases[] = {
        {"a line break after the last", QStringLiteral("1\r\n2\r\n"), {1, 2}, false},
        {"none after the last", QStringLiteral("7\r\n-8"), {7, -8}, false},
        {"an empty piece between two", QStringLiteral("1\r\n\r\n2"), {1}, true},
        {"nothing", QString(), {}, false},
    };
    for (const TCase& Case : Cases) {
        TTInteger View;
        // Shows that setting a text replaces the contents, even when the text is empty.
        View.Add(99);
        if (Case.Fails) {
            EXPECT_THROW(View.SetText(Case.Text), EConvertError) << Case.Name;
        } else {
            View.SetText(Case.Text);
        }
        EXPECT_EQ(Walk(View), Case.Items) << Case.Name;
    }
    TTInteger Line;
    Line.SetTextLine(QStringLiteral("3 4 5"));
    EXPECT_EQ(Walk(Line), (std::vector<int32_t>{3, 4, 5}));
    Line.SetWideText(QStringLiteral("6\r\n7"));
    EXPECT_EQ(Walk(Line), (std::vector<int32_t>{6, 7}));
    // An empty separator would never advance: refused before anything is cleared.
    Line.Storage()->SetLineBreak(QString());
    Line.Storage()->SetFieldSeparator(QString());
    EXPECT_TRUE(RaisesContainerError([&] { Line.SetText(QStringLiteral("1")); }, "Invalid operation"));
    EXPECT_TRUE(RaisesContainerError([&] { Line.SetWideText(QStringLiteral("1")); }, "Invalid operation"));
    EXPECT_TRUE(RaisesContainerError([&] { Line.SetTextLine(QStringLiteral("1")); }, "Invalid operation"));
    EXPECT_EQ(Walk(Line), (std::vector<int32_t>{6, 7}));
}

TEST(Views, Navigation) {
    TTInteger List;
    for (int32_t V : {1, 2, 3})
        List.Add(V);
    int32_t H = List.Last();
    // Returns the handle from before the step and moves the variable on, so the last item yields 2
    // and leaves -1 behind.
    EXPECT_EQ(List.MoveNext(H), 2);
    EXPECT_EQ(H, -1);
    H = 0;
    EXPECT_EQ(List.MovePrev(H), 0);
    EXPECT_EQ(H, -1);
    // This form returns the neighbour and leaves its argument alone.
    EXPECT_EQ(List.GetNext(1), 2);
    EXPECT_EQ(List.GetPrev(1), 0);
    EXPECT_TRUE(List.Eof(-1));
    EXPECT_FALSE(List.Empty());
    List.Clear();
    EXPECT_TRUE(List.Empty());
}

TEST(Views, RecordsAndImports) {
    TTInteger Map(&StorageClass<TCMap>, {&TTInteger::Class});
    // A record gives one value per field in field order, here the key 3 and the value 30. A second
    // record with the same key returns -1 and does not replace the 30.
    EXPECT_NE(Map.AddRecord({3, 30}), -1);
    EXPECT_EQ(Map.AddRecord({3, 31}), -1) << "the key exists";
    EXPECT_EQ(Map.GetMap(3).toInt(), 30);
    EXPECT_TRUE(RaisesContainerError([&] { Map.AddRecord({4}); }, "Assertion failure")) << "one per field";

    TTInteger List;
    const QStringList Lines{QStringLiteral("5"), QStringLiteral("6")};
    TTInteger Other;
    Other.Add(7);
    TTShortText Texts(new TCVector);
    Texts.Add({TConst(QStringLiteral("8"))});
    // The list holds only the addresses of the objects, and it is itself passed on as one object
    // to import.
    const TPointerList Several{&Other, &Texts, &Lines};
    // An import returns the handle of the last item it added, so two lines into an empty list give
    // 1.
    EXPECT_EQ(List.ImportObject(&Lines), 1);
    EXPECT_EQ(List.ImportObject(&Other), 2) << "a view of the same class";
    EXPECT_EQ(List.ImportObject(&Texts), 3) << "another class: value by value";
    // Adds 7, 8, 5 and 6 in the order of the list, which fills positions 4 to 7.
    EXPECT_EQ(List.ImportObject(&Several), 7);
    // With no object there is nothing to add, and the handle passed in comes back unchanged.
    EXPECT_EQ(List.ImportObject(TObjectArg(), 42), 42);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{5, 6, 7, 8, 7, 8, 5, 6}));
    // Objects in a list of constants are imported too.
    TTInteger Mixed;
    // The view in the middle is replaced by its items, so its 7 lands between 1 and 2.
    EXPECT_EQ(Mixed.Add({1, TConst(&Other), 2}), 2);
    EXPECT_EQ(Walk(Mixed), (std::vector<int32_t>{1, 7, 2}));
}

TEST(Views, Printing) {
    TTInteger List;
    List.Add(1);
    List.Add(-2);
    testing::internal::CaptureStdout();
    // Prints the items on one line and ends it. The plain print that follows uses the line break
    // between items and adds none at the end.
    List.Println(ffUnicode, true);
    List.Print(ffUnicode);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 -2\n1\r\n-2");
    EXPECT_EQ(List.LineBreak(), QStringLiteral("\r\n")) << "restored after printing on one line";
}

// The base conversions go through Variants (a text view shows them).
TEST(Views, VariantConversions) {
    TTShortText Texts;
    const int32_t H = Texts.Add({TConst(QStringLiteral("12"))});
    EXPECT_EQ(Texts.GetAsInteger(H), 12);
    EXPECT_EQ(Texts.GetAsInt64(H), 12);
    EXPECT_DOUBLE_EQ(Texts.GetAsDouble(H), 12.0);
    Texts.SetAsInteger(H, -5);
    EXPECT_EQ(Texts.Value(H), QStringLiteral("-5"));
    Texts.Store(H, QStringLiteral("abc"));
    // The text itself is stored without complaint; only reading it as a number fails.
    EXPECT_THROW(Texts.GetAsInteger(H), EVariantTypeCastError);
    EXPECT_EQ(Texts.GetHandleOf(QStringLiteral("abc")), H);
    EXPECT_EQ(Texts.GetHandleOf(QStringLiteral("x")), -1);
}

TEST(IntegerView, StackAndQueue) {
    TTInteger List;
    // A push goes to the front and a push back to the end, hence 2, 1, 3.
    List.Push(1);
    List.Push(2);
    List.PushBack(3);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(List.Front(), 2);
    EXPECT_EQ(List.Back(), 3);
    EXPECT_EQ(List.Pop(), 2);
    // Dequeue takes from the front as pop does. What makes a queue is that its adds go to the end.
    EXPECT_EQ(List.Dequeue(), 1);
    EXPECT_EQ(List.PopBack(), 3);
    EXPECT_TRUE(List.Empty());
    List.Enqueue(4);
    List.Insert(0, 5);
    // The list is 5, 4 at this point, so inserting after position 0 puts the 6 between them.
    List.InsertAfter(0, 6);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{5, 6, 4}));
    // The smallest and largest are found by value: here 4 is the last item and 6 the middle one.
    EXPECT_EQ(List.GetMinValue(), 4);
    EXPECT_EQ(List.GetMaxValue(), 6);
    EXPECT_EQ(List.RemoveMaxValue(), 6);
    EXPECT_EQ(List.RemoveMinValue(), 4);
    EXPECT_EQ(Walk(List), std::vector<int32_t>{5});
    List.Clear();
    // An empty list has no first, last or smallest item, so these calls raise instead of returning
    // some default.
    struct TCase {
        const char* Name;
        std::function<void()> Call;
    } Empty[] = {
        {"Front", [&] { List.Front(); }},     {"Back", [&] { List.Back(); }},
        {"Pop", [&] { List.Pop(); }},         {"PopBack", [&] { List.PopBack(); }},
        {"Dequeue", [&] { List.Dequeue(); }}, {"GetMinValue", [&] { List.GetMinValue(); }},
    };
    for (const TCase& Case : Empty)
        EXPECT_TRUE(RaisesContainerError(Case.Call, "Invalid handle")) << Case.Name;
}

TEST(IntegerView, Conversions) {
    TTInteger List;
    const int32_t H = List.Add(0);
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    struct TDouble {
        double In;
        int32_t Stored;
    } Doubles[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.4, 0}, {7.6, 8}};
    for (const TDouble& Case : Doubles) {
        List.SetAsDouble(H, Case.In);
        EXPECT_EQ(List.GetItem(H), Case.Stored) << Case.In;
    }
    // Texts are cut to their low 32 bits rather than refused: 4294967297 is 2^32 + 1 and leaves 1,
    // and 2147483648 turns into the smallest integer. Leading blanks and a plus sign are accepted.
    struct TText {
        QByteArray In;
        int32_t Stored;
    } Texts[] = {{"4294967297", 1}, {"-2147483648", INT_MIN}, {"  +17", 17}, {"2147483648", INT_MIN}};
    for (const TText& Case : Texts) {
        List.SetAsAnsiStr(H, Case.In);
        EXPECT_EQ(List.GetItem(H), Case.Stored) << Case.In.constData();
    }
    // The last text is too large even for 64 bits, so it is refused where the shorter ones above
    // were cut.
    for (const char* Bad : {"", "12x", "1e3", "- 1", "99999999999999999999"}) {
        List.SetItem(H, 9);
        EXPECT_THROW(List.SetAsAnsiStr(H, Bad), EConvertError) << Bad;
        EXPECT_EQ(List.GetItem(H), 9) << "nothing stored";
    }
    List.SetItem(H, -3);
    EXPECT_EQ(List.GetAsAnsiStr(H), QByteArray("-3"));
    EXPECT_EQ(List.GetAsWideStr(H), QStringLiteral("-3"));
    EXPECT_EQ(List.GetAsInt64(H), -3);
    EXPECT_TRUE(List.GetAsBoolean(H));
    List.SetAsBoolean(H, false);
    EXPECT_EQ(List.GetItem(H), 0);
    List.SetAsInt64(H, (int64_t{5} << 32) + 6);
    EXPECT_EQ(List.GetItem(H), 6) << "the low 32 bits";
    // A handle of -1 names no item and reads as a null Variant.
    EXPECT_TRUE(List.GetAsVariant(-1).isNull());

    // A Variant rounds as SetAsDouble does; what lies outside 32 bits or is no number raises and
    // stores nothing, and a search converts the same way.
    enum TOutcome { Stored, Overflow, CastFailed };
    // The value matters only for the stored outcome. 2147483647.5 overflows because it rounds up
    // to 2147483648, and unsigned 4294967295 is refused instead of turning into -1.
    struct TVariantCase {
        QVariant In;
        TOutcome Outcome;
        int32_t Value = 0;
    } Variants[] = {
        {2.5, Stored, 2},
        {3.5, Stored, 4},
        {-2.5, Stored, -2},
        {-2147483648.0, Stored, INT_MIN},
        {QStringLiteral("2147483647"), Stored, INT_MAX},
        {QStringLiteral("4.5"), Stored, 4},
        {qlonglong(-7), Stored, -7},
        {true, Stored, 1},
        {1e10, Overflow},
        {2147483647.5, Overflow},
        {qlonglong(1) << 32, Overflow},
        {4294967295u, Overflow},
        {QStringLiteral("2147483648"), Overflow},
        {std::nan(""), Overflow},
        {QStringLiteral("six"), CastFailed},
        {QVariant(), CastFailed},
    };
    TTInteger Set(&StorageClass<TCSet>);
    for (const int32_t V : {3, 5, 2147483647})
        Set.Add(V);
    for (const TVariantCase& Case : Variants) {
        const std::string Name =
            (Case.In.toString() + QStringLiteral(" (") + QString::fromLatin1(Case.In.typeName()) + ')')
                .toStdString();
        // A known value, so that a failed conversion that still wrote something would show.
        List.SetItem(H, 9);
        switch (Case.Outcome) {
        case Stored:
            List.SetAsVariant(H, Case.In);
            EXPECT_EQ(List.GetItem(H), Case.Value) << Name;
            // Makes sure the value is present. If the set holds it already, the add changes
            // nothing and the lookup below still finds it.
            Set.Add(Case.Value);
            EXPECT_EQ(Set.GetHandleOf(Case.In), Set.Find(Case.Value)) << Name;
            break;
        case Overflow:
            EXPECT_THROW(List.SetAsVariant(H, Case.In), EVariantOverflowError) << Name;
            // A search with a value that cannot be converted raises too, instead of answering -1
            // as for a value that is absent.
            EXPECT_THROW(Set.GetHandleOf(Case.In), EVariantOverflowError) << Name;
            break;
        case CastFailed:
            EXPECT_THROW(List.SetAsVariant(H, Case.In), EVariantTypeCastError) << Name;
            EXPECT_THROW(Set.GetHandleOf(Case.In), EVariantTypeCastError) << Name;
            break;
        }
        if (Case.Outcome != Stored) {
            EXPECT_EQ(List.GetItem(H), 9) << Name << ": nothing stored";
        }
    }

    // Constants: an integer, a boolean, a text, a character, a rounded float, a 64-bit integer.
    TTInteger Added;
    EXPECT_EQ(Added.Add({1, true, "42"}), 2) << "the third handle";
    // The character is stored by its code, 65. Floats round to even whether they come as constants
    // or as Variants, so 2.5 gives 2 and -3.5 gives -4.
    Added.Add({'A', 2.5, int64_t{7}, QVariant(8), QVariant(2.5), QVariant(-3.5)});
    EXPECT_EQ(Walk(Added), (std::vector<int32_t>{1, 1, 42, 65, 2, 7, 8, 2, -4}));
    EXPECT_THROW(Added.Add({QVariant(1e30)}), EVariantOverflowError);
    EXPECT_THROW(Added.Add({QVariant(QStringLiteral("six"))}), EVariantTypeCastError);
    // Nothing was added, so there is no last handle to return.
    EXPECT_EQ(Added.Add(TConstArray{}), -1);
    EXPECT_THROW(Added.Add({TConst::Interface()}), EConstKindError);
}

// A positive result puts B first, which sorts larger values to the front. The difference has to
// fit in an int.
int Descending(int32_t A, int32_t B) {
    return B - A;
}

TEST(IntegerView, ValueOrders) {
    TTInteger List;
    for (int32_t V : {3, 1, 2})
        List.Add(V);
    List.SetOnCompareProc(&Descending);
    List.Sort();
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{3, 2, 1})) << "the raw sorter knows only the signed order";
    List.SetSorted(true);
    List.Add(5);
    List.Add(0);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{5, 3, 2, 1, 0})) << "sorted adds follow the same order";
    // The search follows the descending order as well and finds the 2 at position 2 of 5, 3, 2, 1,
    // 0.
    EXPECT_EQ(List.Find(2), 2);
    // The comparison can be a plain function or a function object, and setting this form clears
    // the other.
    List.SetOnCompare([](int32_t A, int32_t B) { return (A % 2) - (B % 2); });
    EXPECT_EQ(List.OnCompareProc(), nullptr) << "one form at a time";
    List.SetSorted(false);
    // With neither form set the sort falls back to ascending order.
    List.SetOnCompare(nullptr);
    List.Sort();
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{0, 1, 2, 3, 5}));
    // Sorting with a comparison keeps it without changing the storage's order.
    List.Sort(+[](int32_t A, int32_t B) { return B - A; });
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{5, 3, 2, 1, 0}));
    EXPECT_NE(List.OnCompareProc(), nullptr);
    // The bounds are positions and both count: 5, 3, 2 become 2, 3, 5, while 1 and 0 keep their
    // places.
    List.Sort(TOnIntegerCompare([](int32_t A, int32_t B) { return A - B; }), 0, 2);
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{2, 3, 5, 1, 0}));
    // A handle comparison sorts through the view.
    List.Sort(THandleCompare([](TTCustom* View, int32_t H1, int32_t H2) {
        return View->GetAsInteger(H1) - View->GetAsInteger(H2);
    }));
    EXPECT_EQ(Walk(List), (std::vector<int32_t>{0, 1, 2, 3, 5}));
}

TEST(IntegerView, MapThroughOtherValueTypes) {
    TTInteger Map(&StorageClass<TCMap>, {&TTInteger::Class});
    // The value field stores integers, so 2.5 is kept as 2, true as 1 and the text as 33.
    EXPECT_NE(Map.AddPair(1, 2.5), -1);
    EXPECT_NE(Map.AddPair(2, true), -1);
    EXPECT_NE(Map.AddPair(3, QStringLiteral("33")), -1);
    EXPECT_EQ(Map.AddPair(3, QStringLiteral("34")), -1);
    double D = 0;
    bool B = false;
    QString S;
    // Returns the handle of the key and delivers the value through the reference, converted to the
    // variable's type. The 2.0 shows that the fraction was lost when storing.
    EXPECT_EQ(Map.GetValue(1, D), Map.Find(1));
    EXPECT_DOUBLE_EQ(D, 2.0);
    Map.GetValue(2, B);
    EXPECT_TRUE(B);
    Map.GetValue(3, S);
    EXPECT_EQ(S, QStringLiteral("33"));
    // Replaces the value of an existing key, and 7.5 rounds to the even 8.
    Map.SetValue(3, 7.5);
    EXPECT_EQ(Map.GetMap(3).toInt(), 8);
    EXPECT_EQ(Map.GetHandleOf(QVariant(3)), Map.Find(3));
    // Writes through the key view, so the item's key changes from 3 to 10 while its value stays 8.
    // Looking up 3 afterwards gives a null Variant.
    Map.SetItem(Map.Find(3), 10);
    EXPECT_EQ(Map.GetMap(10).toInt(), 8);
    EXPECT_TRUE(Map.GetMap(3).isNull());
}

} // namespace
