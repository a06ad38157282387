/*
 * Checks how a window's layout travels into a tree of named options and back, directly, through
 * text, and as a template kept in the main window's profile. SaveSettings fills an empty section
 * with caption, size, state, position and one subsection per grid, and LoadSettings applies such a
 * section to another window. Required window options fail the load as a whole, while a faulty grid
 * section leaves just that grid alone. Column captions and the default window caption come from
 * hooks that the fixture installs before each test and removes afterwards.
 */
#include "Windows_fixture.h"

#include "ClientLayer/ui/GridServices.h"
#include "platform/grid/StringGrid.h"

#include <QPointer>

namespace {

class WindowClassesTest : public WindowsTest {
protected:
    void SetUp() override {
        // Turns a column ID into a recognisable text, so ID 12 shows as "Caption 12" and a test
        // can see which ID reached the header.
        GridServices().GetColumnCaption = [](int ID) { return QStringLiteral("Caption %1").arg(ID); };
        SetWindowCaptionByClass([](const QString& ClassName, QString& Caption) {
            // Only this class gets a default caption; for any other class Caption is left as it
            // came in.
            if (ClassName == WindowClassOf<TGridWindow>())
                Caption = QStringLiteral("Account report");
        });
    }
    void TearDown() override {
        // Both hooks outlive the fixture object, so they are cleared here to keep them from
        // reaching later tests. The base class is torn down last.
        GridServices().GetColumnCaption = nullptr;
        SetWindowCaptionByClass(nullptr);
        WindowsTest::TearDown();
    }

    // The names of a section's children in order.
    static QStringList Captions(const TOptionsSection& S) {
        QStringList Result;
        for (int I = 0; I < S.ChildCount(); ++I)
            Result << S.Child(I)->Caption();
        return Result;
    }
    static QVariant Value(const TOptionsSection& S, const QString& Caption) {
        const TOption* O = S.FindOption(Caption);
        // A missing option gives an invalid QVariant, which reads as 0 or an empty string.
        return O ? O->Value() : QVariant();
    }

    TFakeMainWindow Main;
};

} // namespace

TEST_F(WindowClassesTest, ALayoutIsWrittenInOrderAndReadBack) {
    TGridWindow Source(&Main.Widget);
    Source.SetUserCaption(QStringLiteral("My report"));
    Source.move(40, 50);
    Source.resize(420, 310);
    QFont Font(QStringLiteral("DejaVu Sans"), 11);
    Font.setItalic(true);
    Source.Grid->setFont(Font);
    TOptionsSection Layout;
    Source.SaveSettings(&Layout);

    // The comparison covers the order as well as the names, so moving a write in SaveSettings
    // fails here.
    EXPECT_EQ(Captions(Layout), QStringList({"UserCaption", "ID", "Width", "Height", "LastWindowState", "Top",
                                             "Left", "ReportGrd"}));
    EXPECT_EQ(Value(Layout, "UserCaption").toString(), QStringLiteral("My report"));
    EXPECT_EQ(Value(Layout, "ID").toInt(), -1);
    EXPECT_EQ(Value(Layout, "Width").toInt(), 420);
    EXPECT_EQ(Value(Layout, "Top").toInt(), 50);
    const TOptionsSection* Grid = Layout.FindOptionsSection("ReportGrd");
    ASSERT_TRUE(Grid);
    EXPECT_EQ(Captions(*Grid), QStringList({"BackGroundColor", "Font", "Cols"}));
    // Only a style that is set gets an entry: italic appears and bold does not.
    EXPECT_EQ(Captions(*Grid->FindOptionsSection("Font")),
              QStringList({"Name", "Size", "Color", "fsItalic"}));
    // The column whose header object is 0 is not written.
    EXPECT_EQ(Captions(*Grid->FindOptionsSection("Cols")), QStringList({"ReportGrd_11", "ReportGrd_12"}));
    EXPECT_EQ(Value(*Grid->FindOptionsSection("Cols")->FindOptionsSection("ReportGrd_12"), "Width").toInt(),
              80);

    // The text form keeps it.
    TOptionsSection Reread;
    // Loading from the reread copy shows that the values survive the change to text and back, not
    // just the tree in memory.
    ASSERT_TRUE(OptionsFromText(OptionsToText(Layout), Reread));

    TGridWindow Target(&Main.Widget);
    Target.LoadSettings(&Reread);
    EXPECT_EQ(Target.windowTitle(), QStringLiteral("My report"));
    EXPECT_EQ(Target.size(), QSize(420, 310));
    EXPECT_EQ(Target.pos(), QPoint(40, 50));
    // A new window has three columns and the layout holds two, so loading replaces the columns
    // instead of adding to them.
    ASSERT_EQ(Target.Grid->ColCount(), 2);
    // The caption is not stored in the layout. The ID 12 from the name "ReportGrd_12" is looked up
    // again through the hook and kept as the header's object.
    EXPECT_EQ(Target.Grid->Cells(1, 0), QStringLiteral("Caption 12"));
    EXPECT_EQ(Target.Grid->Objects(1, 0).toInt(), 12);
    EXPECT_EQ(Target.Grid->ColWidths(1), 80);
    EXPECT_TRUE(Target.Grid->font().italic());
    EXPECT_EQ(Target.Grid->font().pointSize(), 11);
}

TEST_F(WindowClassesTest, AMaximizedLayoutKeepsTheDesignSizeButRestoresCaptionAndGrids) {
    TOptionsSection Layout;
    Layout.AddOption("UserCaption", QStringLiteral("Wide"));
    Layout.AddOption("ID", -1);
    Layout.AddOption("Width", 900);
    Layout.AddOption("Height", 700);
    // 2 is the stored form of wsMaximized. It is what makes the load skip the size and position
    // options around it.
    Layout.AddOption("LastWindowState", QVariant::fromValue<quint8>(2));
    Layout.AddOption("Top", 5);
    Layout.AddOption("Left", 5);
    TOptionsSection* Grid = Layout.AddOptionsSection("ReportGrd");
    TOptionsSection* Font = Grid->AddOptionsSection("Font");
    Font->AddOption("Name", QStringLiteral("DejaVu Sans"));
    Font->AddOption("Size", 9);
    Font->AddOption("Color", 0x0000FF); // red in $00BBGGRR
    Font->AddOption("fsBold", QVariant::fromValue<quint8>(1));
    // AddOptionsSection returns the new section, so the chain builds Cols, then the column with ID
    // 7, then its width.
    Grid->AddOptionsSection("Cols")->AddOptionsSection("ReportGrd_7")->AddOption("Width", 33);

    TGridWindow W(&Main.Widget);
    // Finishes the window's construction first, so that the position read next is the design
    // position the load has to leave alone.
    W.EnsureConstructed();
    const QPoint DesignPos = W.pos();
    W.LoadSettings(&Layout);
    EXPECT_EQ(W.LastWindowState(), wsMaximized);
    // The design size stays, not the stored 900 by 700, which is the size of the maximized window.
    EXPECT_EQ(W.size(), QSize(400, 300));
    EXPECT_EQ(W.pos(), DesignPos);
    EXPECT_EQ(W.windowTitle(), QStringLiteral("Wide"));
    ASSERT_EQ(W.Grid->ColCount(), 1);
    EXPECT_EQ(W.Grid->Cells(0, 0), QStringLiteral("Caption 7"));
    EXPECT_EQ(W.Grid->ColWidths(0), 33);
    EXPECT_TRUE(W.Grid->font().bold());
    EXPECT_EQ(W.Grid->palette().color(QPalette::Text), QColor(Qt::red));
}

TEST_F(WindowClassesTest, IncompleteLayoutsFailAsAWhole) {
    struct Case {
        const char* Missing;
    } Cases[] = {{"UserCaption"}, {"LastWindowState"}, {"Height"}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Missing);
        TOptionsSection Layout;
        // Adds every option except the one under test, so a failure can only come from that gap.
        for (const char* Name : {"UserCaption", "ID", "Width", "Height", "LastWindowState", "Top", "Left"})
            if (QString::fromLatin1(Name) != QString::fromLatin1(C.Missing))
                Layout.AddOption(Name, QString::fromLatin1(Name) == "UserCaption" ? QVariant(QString())
                                                                                  : QVariant(0));
        TGridWindow W(&Main.Widget);
        try {
            W.LoadSettings(&Layout);
            // Reached only when LoadSettings did not throw.
            ADD_FAILURE() << "no failure";
        } catch (const ELoadingSettings& E) {
            EXPECT_STREQ(E.what(), "Window settings load failed");
        }
    }
    // A grid with a broken section stays as it was; the rest loads.
    TOptionsSection Layout;
    // The value 250 also goes into LastWindowState. It is not the 2 of a maximized window, so size
    // and position are applied.
    for (const char* Name : {"UserCaption", "ID", "Width", "Height", "LastWindowState", "Top", "Left"})
        Layout.AddOption(Name,
                         QString::fromLatin1(Name) == "UserCaption" ? QVariant(QString()) : QVariant(250));
    Layout.AddOptionsSection("ReportGrd"); // no "Font"
    TGridWindow W(&Main.Widget);
    W.LoadSettings(&Layout);
    EXPECT_EQ(W.size(), QSize(250, 250));
    // Still the three columns of a new window: the section without "Font" is given up before the
    // grid is changed.
    EXPECT_EQ(W.Grid->ColCount(), 3);
    // A null section is accepted and is no error, unlike an incomplete one.
    EXPECT_NO_THROW(W.LoadSettings(nullptr));
}

// A caption made of the default plus a bracketed suffix is not the user's own, so it is stored as
// empty. "Account report [1001]" is saved empty, while "Report [1001]" has another beginning and
// is kept whole.
TEST_F(WindowClassesTest, TheDefaultCaptionWithASuffixIsSavedEmpty) {
    struct Case {
        QString Caption;
        QString Saved;
    } Cases[] = {
        {QStringLiteral("Account report [1001]"), QString()},
        {QStringLiteral("Account report"), QString()},
        {QStringLiteral("Report [1001]"), QStringLiteral("Report [1001]")},
        {QStringLiteral("[x]"), QStringLiteral("[x]")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Caption.toStdString());
        TGridWindow W(&Main.Widget);
        W.SetUserCaption(C.Caption);
        TOptionsSection Layout;
        W.SaveSettings(&Layout);
        EXPECT_EQ(Value(Layout, "UserCaption").toString(), C.Saved);
    }
}

TEST_F(WindowClassesTest, SavingIntoAUsedSectionWritesNothingAndNeverRaises) {
    TGridWindow W(&Main.Widget);
    TOptionsSection Layout;
    // One existing option is enough to make the section count as used. Nothing may be added beside
    // it, or the section would mix two layouts.
    Layout.AddOption("UserCaption", QStringLiteral("old"));
    W.SaveSettings(&Layout);
    EXPECT_EQ(Captions(Layout), QStringList({"UserCaption"}));
    W.SaveSettings(nullptr);
}

TEST_F(WindowClassesTest, TemplatesAreReplacedPerClassAndLoadedAtCreationCentredOnTheOwner) {
    Main.Profile = std::make_unique<TOptionsSection>();
    // This caption marks the section as the profile root, under which the templates section is
    // created on the first save.
    Main.Profile->SetCaption(QStringLiteral("UserProfile"));
    {
        TGridWindow W(&Main.Widget);
        W.resize(500, 360);
        W.SaveTamplate(Main.Profile.get());
        W.resize(520, 380);
        W.SaveTamplate(Main.Profile.get()); // replaces the first
    }
    const TOptionsSection* Templates = Main.Profile->FindOptionsSection("WindowsTamplates");
    ASSERT_TRUE(Templates);
    // The entry is named after the window class, so a second save finds and replaces it: one entry
    // remains, with the 520 of the later save.
    EXPECT_EQ(Captions(*Templates), QStringList({WindowClassOf<TGridWindow>()}));
    EXPECT_EQ(Value(*Templates->FindOptionsSection(WindowClassOf<TGridWindow>()), "Width").toInt(), 520);

    // A new window takes the template's size, keeps its own caption and sits centred on the owner.
    TGridWindow W(&Main.Widget);
    // No explicit load is needed: by the time the window is shown it has taken the template of its
    // class.
    W.show();
    EXPECT_EQ(W.size(), QSize(520, 380));
    EXPECT_EQ(W.windowTitle(), QStringLiteral("Account report"));
    // The template brings no user caption, so the title above comes from the hook.
    EXPECT_TRUE(W.UserCaption().isEmpty());
    const QRect O = Main.Widget.frameGeometry();
    // The centres of both frames coincide. An owner starting at 0 and 1000 wide has its centre at
    // 500, so a window 520 wide starts at 500 - 260 = 240.
    EXPECT_EQ(W.pos(), QPoint(O.left() + O.width() / 2 - W.frameGeometry().width() / 2,
                              O.top() + O.height() / 2 - W.frameGeometry().height() / 2));
    SavePicture(&W, QStringLiteral("settings_window_from_template"));

    // Loading a template needs the main window's profile and its templates section.
    TOptionsSection Bare;
    // This section holds no templates, so the load fails although the main window has a profile.
    EXPECT_THROW(W.LoadTamplate(&Bare), ELoadingSettings);
    W.LoadTamplate(Main.Profile.get());
    // This frees the whole tree, so the pointer Templates taken above must not be used from here
    // on.
    Main.Profile.reset();
    EXPECT_THROW(W.LoadTamplate(&Bare), ELoadingSettings);
    // A section that is neither the profile root nor holds templates gets nothing.
    TOptionsSection Other;
    W.SaveTamplate(&Other);
    EXPECT_EQ(Other.ChildCount(), 0);
}

TEST_F(WindowClassesTest, TheLastNormalOrMaximizedStateIsTracked) {
    TGridWindow W(&Main.Widget);
    W.show();
    EXPECT_EQ(W.LastWindowState(), wsNormal);
    W.setWindowState(Qt::WindowMaximized);
    EXPECT_EQ(W.LastWindowState(), wsMaximized);
    TOptionsSection Layout;
    W.SaveSettings(&Layout);
    EXPECT_EQ(Value(Layout, "LastWindowState").toInt(), 2);
    // setWindowState replaces all flags, so the maximized one is dropped as the window is
    // minimized. The tracked state becomes normal and never minimized, so a saved layout does not
    // reopen as an icon.
    W.setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(W.LastWindowState(), wsNormal);
}
