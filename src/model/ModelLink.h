#pragma once

#include <QString>

#include <memory>
#include <mutex>

// Model objects point at each other (a position at its symbol, an account at its group, a deal at
// its account) without owning. The owners are rebuilt wholesale by the decoders, so a plain pointer
// would dangle. Each linkable object carries a life token; a link sees the token die with the object
// and then answers none, and remembers the target's key so that it can be relinked to the
// replacement by name or ID.

namespace Structure {

class TLifeToken {
public:
    TLifeToken() : FAlive(std::make_shared<bool>(true)) {}
    ~TLifeToken() { *FAlive = false; }
    // A copy is a different object: it gets its own token; links keep watching the original.
    TLifeToken(const TLifeToken&) : FAlive(std::make_shared<bool>(true)) {}
    TLifeToken& operator=(const TLifeToken&) { return *this; }
    std::shared_ptr<const bool> Watch() const { return FAlive; }

private:
    std::shared_ptr<bool> FAlive;
};

// The same for an object that is many and seldom watched (an account: a broker has many, and the
// filter that owns them watches none): the token is made on the first watch, so an object nothing
// ever watched carries no block of its own. Watch may be called from any thread.
class TLazyLifeToken {
public:
    TLazyLifeToken() = default;
    ~TLazyLifeToken() {
        const std::lock_guard<std::mutex> Guard(Lock());
        if (FAlive) {
            *FAlive = false;
        }
    }
    // A copy is a different object: it gets its own token; links keep watching the original.
    TLazyLifeToken(const TLazyLifeToken&) {}
    TLazyLifeToken& operator=(const TLazyLifeToken&) { return *this; }
    std::shared_ptr<const bool> Watch() const {
        const std::lock_guard<std::mutex> Guard(Lock());
        if (!FAlive) {
            FAlive = std::make_shared<bool>(true);
        }
        return FAlive;
    }

private:
    // One lock for every lazy token: a watch is rare next to the objects' number, and a lock per
    // object would cost what the laziness saves.
    static std::mutex& Lock() {
        static std::mutex M;
        return M;
    }
    mutable std::shared_ptr<bool> FAlive;
};

// T provides `LifeToken()` (a TLifeToken or a TLazyLifeToken) and `TLinkKey<T>::Of(const T&)`.
template <class T> struct TLinkKey;

template <class T> class TLink {
public:
    using Key = typename TLinkKey<T>::Type;

    TLink() = default;
    TLink(T* Target) { Set(Target); }
    TLink& operator=(T* Target) {
        Set(Target);
        return *this;
    }

    T* get() const { return FAlive && *FAlive ? FTarget : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The key of the last target assigned (kept after the target is freed).
    const Key& LinkKey() const { return FKey; }
    bool HasKey() const { return FHasKey; }
    // True when a target was assigned and has been freed since.
    bool IsDangling() const { return FAlive && !*FAlive; }

    // Points the link at Resolve(key) of the remembered key; none when nothing was ever assigned.
    template <class Resolver> void Relink(Resolver&& Resolve) {
        if (!FHasKey) {
            return;
        }
        Key K = FKey;
        T* Found = Resolve(K);
        Set(Found);
        if (!Found) {
            FKey = K; // keep the key so a later rebuild can still find it
            FHasKey = true;
        }
    }

private:
    void Set(T* Target) {
        FTarget = Target;
        if (Target) {
            FAlive = Target->LifeToken().Watch();
            FKey = TLinkKey<T>::Of(*Target);
            FHasKey = true;
        } else {
            FAlive.reset();
            FKey = Key{};
            FHasKey = false;
        }
    }

    T* FTarget = nullptr;
    std::shared_ptr<const bool> FAlive;
    Key FKey{};
    bool FHasKey = false;
};

} // namespace Structure
