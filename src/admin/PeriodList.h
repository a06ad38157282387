#pragma once

// The period list dialog: the option periods the server's option settings offer, as a tree of check
// boxes grouped by length (minutes, hours, days, months, year), for the period filter of a risk-desk
// page. Save hands the field text and the chosen periods (seconds as text) to the page; the dialog
// stays open. Modeless; a new one each time it is asked for. Main thread only.

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TPeriodListForm : public QDialog {
    Q_OBJECT
public:
    // Offered: the periods in seconds (any order, duplicates allowed). All: every period starts
    // checked (the field reads "All" or the filter has no list); otherwise those in Checked.
    TPeriodListForm(QWidget* Owner, const QList<std::uint32_t>& Offered, bool All, const QStringList& Checked);

    // Field text ("All", one period's text or "Several") and the periods; an empty list means all.
    std::function<void(const QString& FieldText, const QStringList& Periods)> OnSave;

    void InitLang();
    void SelectAllBtnClick();
    void RemoveAllBtnClick();
    void SaveUsabilityOfTools();
    // The checked periods, in seconds as text.
    QStringList CheckedPeriods() const;
    // The category nodes' texts, in order.
    QStringList Categories() const;

    QTreeWidget* PeriodsTrv = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* SelectAllBtn = nullptr;
    QPushButton* RemoveAllBtn = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Refresh(const QList<std::uint32_t>& Offered, bool All, const QStringList& Checked);
    QList<QTreeWidgetItem*> Leaves() const;
    QSet<QString> FCheckedAtPress;
};

// The periods of every option setting of the server's list, in seconds; none without the list.
QList<std::uint32_t> OfferedOptionPeriods();
