#pragma once

// One export from the manager's side: the save dialog with the proposed name, the check that no
// other program holds the file, the writing through a temporary file, and the HTML page opened by
// the desktop's browser. Every failure is told by a notice; a cancelled dialog writes nothing.
// Main thread only.

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;

enum TExportKind { ekHtml, ekXlsx };

struct TExportJob {
    TExportKind Kind = ekHtml;
    QWidget* Parent = nullptr; // of the save dialog
    QString ProposedName;      // without the extension; characters no file name holds are replaced
    // Builds the page (HTML); called once the file is chosen.
    std::function<QByteArray()> Html;
    // Writes the workbook to the file (XLSX); false with the reason.
    std::function<bool(const QString& FileName, QString& Error)> Xlsx;
    // Shows a notice to the manager.
    std::function<void(const QString& Text)> Notify;
};

// The file written; empty when the manager cancelled or the export failed (and was told).
QString RunExport(const TExportJob& Job);

// The notices.
QString HeldFileNotice(const QString& FileName);
QString ExportErrorNotice(const QString& Reason);
