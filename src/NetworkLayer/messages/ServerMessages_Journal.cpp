// The server's journal files: the list the server sends and a file it delivered.

#include "NetworkLayer/messages/DecodeRecords.h"
#include "NetworkLayer/messages/JournalFiles.h"
#include "NetworkLayer/messages/ServerMessages.h"

#include "ClientLayer/Captions.h"
#include "ClientLayer/CommonFunctions.h"
#include "ClientLayer/TranslateLang.h"

#include <QDir>

using namespace MessageValues;

namespace {

// Linear search on the exact name, so callers pass the name through JournalFiles::LocalName first.
// The position returned holds only until the list is sorted or grown.
int IndexOfJournal(const Structure::TJournalFilesInfo& Files, const QString& Name) {
    for (size_t I = 0; I < Files.size(); ++I) {
        if (Files[I].FileName == Name) {
            return int(I);
        }
    }
    return -1;
}

// The list dates its entries by their names; a name without a date is never listed.
bool HasDate(const QString& Name, const QString& Decoder) {
    TDateTime Date = 0;
    // Just the return value matters here; the parsed date is dropped, and the sort does its own
    // dating.
    if (JournalFiles::FileDate(Name, Date)) {
        return true;
    }
    DecodeRecords::Log(Decoder, QStringLiteral("no date in the journal file name ") + Name);
    return false;
}

} // namespace

void TServerMessages::messJournalFilesInfo(TBaseMessage& Mess) {
    constexpr TValueKind Kinds[] = {vkText, vkInt64};
    DecodeRecords::ForEachRecord(
        QStringLiteral("messJournalFilesInfo"), QStringLiteral("file"), Mess, 1, Kinds, [&](int P) {
            // A record is two values: the name at P and the size in 64 bits at P + 1.
            UpdateJournalFilesInfo(Unit_QueryTypes::TJournalFileData(AsText(Mess, P), AsInt64(Mess, P + 1)));
        });
}

// Merges one listed file. A known name with the same size is left alone. With another size it
// turns to jsUpdate but keeps its old size: held 1000, listed 1500 stays 1000 until OnJournalFile
// stores the delivered size.
void TServerMessages::UpdateJournalFilesInfo(const Unit_QueryTypes::TJournalFileData& JournalFileData) {
    const QString Name = JournalFiles::LocalName(JournalFileData.FileName);
    auto& Files = Data().JournalFilesInfo;
    const int Index = IndexOfJournal(Files, Name);
    if (Index >= 0) {
        if (Files[size_t(Index)].FileSize != JournalFileData.FileSize) {
            Files[size_t(Index)].Status = Structure::jsUpdate;
        }
    } else if (HasDate(Name, QStringLiteral("UpdateJournalFilesInfo"))) {
        FMain.AddToJournalFileList(Name, JournalFileData.FileSize, Structure::jsDownload);
    }
    SortJournalFilesByDate(Files);
}

void TServerMessages::OnJournalFile(TReceiver*, const Unit_QueryTypes::TJournalFileData& JournalFileData) {
    const QString Name = JournalFiles::LocalName(JournalFileData.FileName);
    // Where it was written: the folder beside the profile, not beside the program.
    FMain.ShowNotice(cMFJournalSavedIn + QLatin1Char(' ') + QDir::toNativeSeparators(JournalFolder()), 3000,
                     false);
    auto& Files = Data().JournalFilesInfo;
    const int Index = IndexOfJournal(Files, Name);
    if (Index >= 0) {
        Files[size_t(Index)].FileSize = JournalFileData.FileSize;
        Files[size_t(Index)].Status = Structure::jsOpen;
        // Opened before anything reorders the list, because Index is a position and not a key.
        FMain.OpenJournalFile(Index);
    } else if (HasDate(Name, QStringLiteral("OnJournalFile"))) {
        FMain.AddToJournalFileList(Name, JournalFileData.FileSize, Structure::jsOpen);
        if (!Files.empty()) {
            // The added entry is taken to be the last one, which is true only before the sort
            // below.
            FMain.OpenJournalFile(int(Files.size()) - 1);
        }
        SortJournalFilesByDate(Files);
    }
    FMain.RefreshOnMessage(70);
}

// The handler holds a bare this, so it must not be called after this object is gone.
TOnGetJournalFileEvent TServerMessages::JournalFileHandler() {
    return [this](TReceiver* Sender, const Unit_QueryTypes::TJournalFileData& JournalFileData) {
        OnJournalFile(Sender, JournalFileData);
    };
}
