#include "HeldRequests.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace {
const char* const cHeldProperty = "kelmHeldByServer";
} // namespace

void SetWindowHeld(QWidget* Window, bool Held) {
    if (Window)
        Window->setProperty(cHeldProperty, Held);
}

bool IsWindowHeld(const QObject* Window) {
    return Window && Window->property(cHeldProperty).toBool();
}

QString HeldFixedText(std::initializer_list<std::pair<QString, QString>> Fields) {
    QStringList Parts;
    for (const auto& Field : Fields)
        Parts << Field.first + QLatin1Char('=') + Field.second;
    return Parts.join(QStringLiteral("; "));
}

THeldRequests& THeldRequests::Instance() {
    static THeldRequests Record;
    return Record;
}

quint64 THeldRequests::Hold(int RequestCode, int TraderID, const QString& Fixed) {
    THeldRequest Entry;
    Entry.ID = FNextID++;
    Entry.RequestCode = RequestCode;
    Entry.TraderID = TraderID;
    Entry.Fixed = Fixed;
    FEntries << Entry;
    Attribute(RequestCode);
    return Entry.ID;
}

void THeldRequests::DeferredResult(int RequestCode, TRequestResult Result) {
    // "Still in the server's hands" tells nothing new.
    if (Result == rrQueryProcessing)
        return;
    FKept << TKeptResult{RequestCode, Result};
    Attribute(RequestCode);
}

void THeldRequests::Listed(quint64 ID) {
    THeldRequest* Held = Entry(ID);
    if (!Held || !Held->IsHeld())
        return;
    Held->State = THeldRequest::hsListed;
    // One held entry fewer may leave the results received one reading.
    Attribute(Held->RequestCode);
}

void THeldRequests::Attribute(int RequestCode) {
    QList<std::pair<quint64, TRequestResult>> Ended;
    // Takes the earliest kept result of the code: a success, or a refusal.
    auto Take = [&](bool Success) {
        for (qsizetype I = 0; I < FKept.size(); ++I) {
            if (FKept[I].RequestCode == RequestCode && (FKept[I].Result == rrSuccess) == Success) {
                const TRequestResult Result = FKept[I].Result;
                FKept.removeAt(I);
                return Result;
            }
        }
        return rrSuccess;
    };
    for (;;) {
        QList<THeldRequest*> Held;
        qsizetype ListedWaiting = 0;
        for (auto& E : FEntries) {
            if (E.RequestCode != RequestCode)
                continue;
            if (E.IsHeld())
                Held << &E;
            else if (E.State == THeldRequest::hsListed && E.AwaitsResult)
                ++ListedWaiting;
        }
        qsizetype Successes = 0, Refusals = 0;
        for (const auto& K : FKept) {
            if (K.RequestCode == RequestCode)
                ++(K.Result == rrSuccess ? Successes : Refusals);
        }
        const qsizetype HeldCount = Held.size();
        if (HeldCount == 0) {
            // The successes the listed entries wait for are theirs; what is left waits for a 176.
            for (auto& E : FEntries) {
                if (Successes == 0)
                    break;
                if (E.RequestCode == RequestCode && E.State == THeldRequest::hsListed && E.AwaitsResult) {
                    Take(true);
                    E.AwaitsResult = false;
                    --Successes;
                }
            }
            break;
        }
        // A refusal is a held entry's; a success beyond what the listed entries wait for is too.
        const qsizetype HeldSuccesses = Successes - ListedWaiting;
        bool Refuse = false;
        qsizetype Count = 0;
        if (Refusals >= HeldCount) {
            Refuse = true;
            Count = HeldCount;
        } else if (HeldSuccesses >= HeldCount) {
            Count = HeldCount;
        } else if (HeldCount == 1 && Refusals >= 1) {
            Refuse = true;
            Count = 1;
        } else if (HeldCount == 1 && HeldSuccesses >= 1) {
            Count = 1;
        } else {
            break; // several readings: each stays held until its listing or more results
        }
        for (qsizetype I = 0; I < Count; ++I) {
            const TRequestResult Result = Take(!Refuse);
            End(*Held[I], Result);
            Ended << std::pair{Held[I]->ID, Result};
        }
    }
    // Told once the record is consistent: a receiver may look at it or hold a new request.
    for (const auto& [ID, Result] : Ended)
        Q_EMIT Resolved(ID, Result);
}

void THeldRequests::End(THeldRequest& Held, TRequestResult Result) {
    Held.State = Result == rrSuccess ? THeldRequest::hsSucceeded : THeldRequest::hsRefused;
    Held.Result = Result;
    Held.AwaitsResult = false;
}

bool THeldRequests::IsHeld(int RequestCode, int TraderID, const QString& Fixed) const {
    return FindHeld(RequestCode, TraderID, Fixed) != nullptr;
}

const THeldRequest* THeldRequests::FindHeld(int RequestCode, int TraderID, const QString& Fixed) const {
    for (const auto& E : FEntries) {
        if (E.IsHeld() && E.RequestCode == RequestCode && E.TraderID == TraderID &&
            (Fixed.isEmpty() || E.Fixed == Fixed))
            return &E;
    }
    return nullptr;
}

const THeldRequest* THeldRequests::Find(quint64 ID) const {
    for (const auto& E : FEntries) {
        if (E.ID == ID)
            return &E;
    }
    return nullptr;
}

THeldRequest* THeldRequests::Entry(quint64 ID) {
    for (auto& E : FEntries) {
        if (E.ID == ID)
            return &E;
    }
    return nullptr;
}

QList<THeldRequest> THeldRequests::HeldEntries() const {
    QList<THeldRequest> Held;
    for (const auto& E : FEntries) {
        if (E.IsHeld())
            Held << E;
    }
    return Held;
}

void THeldRequests::SessionStarted(const QString& Session) {
    const bool NewRecord = FHasSession && Session != FSession;
    FSession = Session;
    FHasSession = true;
    if (!NewRecord)
        return;
    QList<quint64> Left;
    for (auto& E : FEntries) {
        if (E.IsHeld()) {
            E.State = THeldRequest::hsAbandoned;
            Left << E.ID;
        }
        E.AwaitsResult = false;
    }
    FKept.clear();
    for (const quint64 ID : Left)
        Q_EMIT Abandoned(ID);
}

void THeldRequests::Clear() {
    FEntries.clear();
    FKept.clear();
    FSession.clear();
    FHasSession = false;
}
