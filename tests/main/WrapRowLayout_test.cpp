// The tool bar row: one row while its controls fit, more rows (never a control outside the bar or
// squeezed below its size) when they do not; a label moves with the control it names.

#include "main/Main_fixture.h"
#include "main/parts/WrapRowLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct TBar {
    QWidget Holder;
    QWidget* Bar = new QWidget(&Holder);
    QList<QWidget*> Controls;
    TBar() {
        auto* Column = new QVBoxLayout(&Holder);
        Column->setContentsMargins(0, 0, 0, 0);
        Column->addWidget(Bar);
        Column->addStretch(1);
        auto* Row = new TWrapRowLayout(Bar);
        Row->setContentsMargins(8, 4, 8, 4);
        Row->setSpacing(8);
        for (int I = 0; I < 5; ++I) {
            auto* Label = new QLabel(QStringLiteral("Filter %1").arg(I), Bar);
            auto* Combo = new QComboBox(Bar);
            Combo->setFixedWidth(150);
            Row->addWidget(Label);
            Row->addWidget(Combo);
            Controls << Label << Combo;
        }
        Row->addStretch(1);
        auto* Download = new QPushButton(QStringLiteral("Download"), Bar);
        Row->addWidget(Download);
        Controls << Download;
    }
};

} // namespace

// The fixture for its application object and picture folder.
using WrapRowLayoutTest = MainWindowTest;

TEST_F(WrapRowLayoutTest, ControlsWrapInsteadOfLeavingTheBar) {
    struct TCase {
        int Width;
        bool OneRow;
    };
    for (const TCase Case : {TCase{1400, true}, TCase{900, false}, TCase{520, false}, TCase{260, false}}) {
        SCOPED_TRACE(Case.Width);
        TBar B;
        B.Holder.resize(Case.Width, 400);
        B.Holder.show();
        QApplication::processEvents();
        const QRect Bar = B.Bar->rect();
        QSet<int> Tops;
        for (int I = 0; I < B.Controls.size(); ++I) {
            QWidget* C = B.Controls[I];
            SCOPED_TRACE(C->metaObject()->className());
            EXPECT_TRUE(Bar.contains(C->geometry())) << C->x() << "," << C->y();
            EXPECT_GE(C->width(), std::min(C->sizeHint().width(), Bar.width() - 16));
            for (int J = 0; J < I; ++J)
                EXPECT_FALSE(C->geometry().intersects(B.Controls[J]->geometry())) << J;
            Tops << C->geometry().center().y();
            // A label and its list share a row.
            if (qobject_cast<QLabel*>(C)) {
                EXPECT_EQ(C->geometry().center().y(), B.Controls[I + 1]->geometry().center().y());
            }
        }
        EXPECT_EQ(Tops.size() == 1, Case.OneRow);
        if (Case.OneRow) {
            // The stretch still pushes the last button to the right end.
            EXPECT_EQ(B.Controls.last()->geometry().right(), Bar.right() - 8);
        }
        SavePicture(&B.Holder, QStringLiteral("wrap-row-%1").arg(Case.Width));
    }
}
