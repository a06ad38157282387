#pragma once

// The server plug-in window: a plug-in's name, module file, switches and two parameter lists. The
// console has no request that uploads or changes a plug-in, so Save tells the manager that nothing
// is sent. Modal; frees itself when closed.

#include <QDialog>
#include <QPointer>

class IMainForm;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TStringGrid;

enum TFormShowType { fstAdd = 0, fstEdit = 1 };

class TServerPluginForm : public QDialog {
    Q_OBJECT
public:
    TServerPluginForm(QWidget* AOwner, IMainForm& Main, TFormShowType FormShowType);

    // A click on a grid cell: the add marker opens the list menu; an empty cell of column 1 takes it.
    void GridClickCell(TStringGrid* Grid, int ARow, int ACol);
    void BrowseUploadBtnClick();
    void SaveBtnClick();
    static QString AddMarker();

    QLineEdit* NameEdt = nullptr;
    QComboBox* ModuleNameCmb = nullptr;
    QPushButton* BrowseUploadBtn = nullptr;
    QCheckBox* EnableChb = nullptr;
    QCheckBox* LoadAtServerStartupChb = nullptr;
    TStringGrid* FirstGrd = nullptr;
    TStringGrid* SecondGrd = nullptr;
    QMenu* ListParamsPopup = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void PutAddMarker(TStringGrid* Grid, int ARow);
    IMainForm& FMain;
    TFormShowType FFormShowType;
};

extern QPointer<TServerPluginForm> ServerPluginForm;
// Edit opens on the plug-in of that name and module file.
void ShowServerPluginForm(QWidget* Owner, IMainForm& Main, TFormShowType FormShowType,
                          const QString& PluginName = QString(), const QString& PluginFile = QString());
