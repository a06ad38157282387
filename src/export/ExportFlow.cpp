/*
 * Takes a TExportJob from the choice of a file name to the finished file. RunExport settles the
 * name first, so the job's Html or Xlsx callback runs only once there is a file to write to. An
 * empty result means a cancelled dialog, a held file or a failed save; the last two also pass a
 * text to Notify, if it is set.
 */
#include "export/ExportFlow.h"

#include "ClientLayer/Captions.h"
#include "export/GridExport.h"
#include "platform/Desktop.h"

#include <QDir>
#include <QFileInfo>

QString HeldFileNotice(const QString& FileName) {
    return cMFFile + QLatin1Char(' ') + QDir::toNativeSeparators(FileName) + QLatin1Char(' ') +
           cMFFileIsOpened;
}

QString ExportErrorNotice(const QString& Reason) {
    return cFixError + QStringLiteral(": ") + Reason;
}

QString RunExport(const TExportJob& Job) {
    const bool Html = Job.Kind == ekHtml;
    const QString Extension = Html ? QStringLiteral(".html") : QStringLiteral(".xlsx");
    const QString Filter =
        Html ? QStringLiteral("HTML files (*.html)") : QStringLiteral("XSLX files (*.xlsx)");
    QString FileName =
        Desktop::SaveFileName(Job.Parent, QString(), SafeFileName(Job.ProposedName) + Extension, Filter);
    if (FileName.isEmpty())
        return {};
    // "report" becomes "report.html"; "REPORT.HTML" stays as typed, since case is ignored.
    if (!FileName.endsWith(Extension, Qt::CaseInsensitive))
        FileName += Extension;
    auto Tell = [&Job](const QString& Text) {
        if (Job.Notify)
            Job.Notify(Text);
    };
    // A file an office program holds open is left as it is.
    if (Desktop::IsFileHeld(FileName)) {
        Tell(HeldFileNotice(FileName));
        return {};
    }
    QString Error;
    bool Saved = false;
    // An unset callback leaves Saved false and Error empty, so the notice below names the file in
    // place of a reason.
    if (Html)
        Saved = Job.Html && Desktop::SaveFile(FileName, Job.Html(), Error);
    else
        Saved = Job.Xlsx && Job.Xlsx(FileName, Error);
    if (!Saved) {
        Tell(ExportErrorNotice(Error.isEmpty() ? QDir::toNativeSeparators(FileName) : Error));
        return {};
    }
    Desktop::FileUsed(FileName);
    if (Html)
        Desktop::OpenDocument(FileName);
    return FileName;
}
