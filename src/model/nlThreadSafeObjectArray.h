#pragma once

#include "ClientLayer/LogUnit.h"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

// A dynamic array of records guarded by its own re-entrant lock. Each accessor locks for its own
// duration; Lock/UnLock hold the lock across several accesses. Failures inside an accessor are
// logged and never reach the caller.
template <typename T> class TThreadSafeObjectArray {
public:
    TThreadSafeObjectArray() = default;
    TThreadSafeObjectArray(const TThreadSafeObjectArray&) = delete;
    TThreadSafeObjectArray& operator=(const TThreadSafeObjectArray&) = delete;
    virtual ~TThreadSafeObjectArray() = default;

    // Address of an element; valid until the array is resized, so callers that keep it hold Lock.
    // An index outside the array gives nothing.
    T* GetItem(int ItemIndex) {
        return Guarded("Error while trying to get item: ", static_cast<T*>(nullptr), [&] {
            CheckIndex(ItemIndex);
            return &FItems[static_cast<size_t>(ItemIndex)];
        });
    }
    const T* GetItem(int ItemIndex) const {
        return Guarded("Error while trying to get item: ", static_cast<const T*>(nullptr), [&] {
            CheckIndex(ItemIndex);
            return &FItems[static_cast<size_t>(ItemIndex)];
        });
    }

    // Copies *Value into an element; an index outside the array changes nothing.
    void SetItem(int ItemIndex, const T* Value) {
        Guarded("Error while trying to set item: ", 0, [&] {
            CheckIndex(ItemIndex);
            if (Value)
                FItems[static_cast<size_t>(ItemIndex)] = *Value;
            return 0;
        });
    }

    int Length() const {
        return Guarded("Error while trying to get length: ", 0,
                       [&] { return static_cast<int>(FItems.size()); });
    }

    // New elements are value-initialised, removed ones destroyed.
    void SetLength(int Value) {
        Guarded("Error while trying to set length: ", 0, [&] {
            if (Value < 0)
                throw std::length_error("negative length");
            FItems.resize(static_cast<size_t>(Value));
            return 0;
        });
    }

    int High() const {
        return Guarded("Error while trying to get high: ", -1,
                       [&] { return static_cast<int>(FItems.size()) - 1; });
    }

    void Clear() {
        Guarded("Error while trying to clear: ", 0, [&] {
            FItems.clear();
            return 0;
        });
    }

    void Add(const T& Item) {
        Guarded("Error while trying to add: ", 0, [&] {
            FItems.push_back(Item);
            return 0;
        });
    }

    // Empties this array and copies every element of NewList into it (lock order: this, then NewList).
    void Replace(const TThreadSafeObjectArray<T>& NewList) {
        Guarded("Error while trying to replace: ", 0, [&] {
            if (&NewList == this)
                return 0;
            FItems.clear();
            // Held across the loop so that the count stays true while the elements are copied.
            std::lock_guard<std::recursive_mutex> Other(NewList.FCriticalSection);
            const int Count = NewList.Length();
            for (int I = 0; I < Count; ++I)
                if (const T* Item = NewList.GetItem(I))
                    FItems.push_back(*Item);
            return 0;
        });
    }

    // A new array of this generic class (never of a derived class) with copies of all elements.
    std::unique_ptr<TThreadSafeObjectArray<T>> Clone() const {
        return Guarded("Error while trying to clone: ", std::unique_ptr<TThreadSafeObjectArray<T>>(), [&] {
            auto Result = std::make_unique<TThreadSafeObjectArray<T>>();
            Result->FItems = FItems;
            return Result;
        });
    }

    // The lock is not part of the value: a reader of a const array locks it too.
    void Lock() const { FCriticalSection.lock(); }
    void UnLock() const { FCriticalSection.unlock(); }
    bool TryLock() const { return FCriticalSection.try_lock(); }

protected:
    mutable std::recursive_mutex FCriticalSection;

    // Runs Body under the lock; a failure is logged as Text followed by its message, and Fallback
    // is returned instead.
    template <typename R, typename F> R Guarded(const char* Text, R Fallback, F&& Body) const {
        std::lock_guard<std::recursive_mutex> Guard(FCriticalSection);
        try {
            return Body();
        } catch (const std::exception& E) {
            LogMessage(QString::fromLatin1(Text) + QString::fromUtf8(E.what()), QStringLiteral("Error"), 1);
        } catch (...) {
            LogMessage(QString::fromLatin1(Text) + QStringLiteral("unknown failure"), QStringLiteral("Error"),
                       1);
        }
        return Fallback;
    }

private:
    void CheckIndex(int ItemIndex) const {
        if (ItemIndex < 0 || static_cast<size_t>(ItemIndex) >= FItems.size())
            throw std::out_of_range("index " + std::to_string(ItemIndex) + " out of range 0.." +
                                    std::to_string(static_cast<long long>(FItems.size()) - 1));
    }

    std::vector<T> FItems;
};
