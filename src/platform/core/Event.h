#pragma once
// Typed multicast event: member-function handlers called synchronously in subscription order.
// Works as a per-instance field or a class-wide static (`static inline Event<bool> OnX;`);
// the constexpr constructors make a static event usable before dynamic initialisation.
//
// Handlers may subscribe, unsubscribe and raise again from inside a raise. Entries are
// trivially copyable and copied before the call, so a handler that grows the list never
// leaves the caller pointing into freed storage; removals during a raise only mark the entry
// and the list is compacted when the outermost raise returns.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace rv {

template <class... Args> class Event {
public:
    constexpr Event() = default;
    // The name is for tracing and debugging only.
    constexpr explicit Event(const char* name) : name_(name) {}
    // Handlers are bound to this event, not to a copy of it.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The same handler subscribed twice is called twice. The object may be of a class derived
    // from the method's class.
    template <class O, class C, class... P>
    requires std::is_base_of_v<C, O>
    void Subscribe(O* object, void (C::*method)(P...)) { Add(static_cast<C*>(object), method); }
    template <class O, class C, class... P>
    requires std::is_base_of_v<C, O>
    void Subscribe(O* object, void (C::*method)(P...) const) {
        Add(static_cast<C*>(object), method);
    }

    // Removes the most recently added matching handler; no effect when there is none.
    template <class O, class C, class... P>
    requires std::is_base_of_v<C, O>
    void Unsubscribe(O* object, void (C::*method)(P...)) {
        Remove(static_cast<C*>(object), method);
    }
    template <class O, class C, class... P>
    requires std::is_base_of_v<C, O>
    void Unsubscribe(O* object, void (C::*method)(P...) const) {
        Remove(static_cast<C*>(object), method);
    }

    // Owners test this before building costly arguments.
    bool HasListeners() const { return liveCount_ > 0; }
    size_t ListenerCount() const { return liveCount_; }
    const char* Name() const { return name_; }

    // Handlers added during the raise are not called by it; ones removed during it are not
    // called after their removal.
    void Raise(Args... args) {
        if (liveCount_ == 0) {
            return;
        }
        RaiseScope scope(*this);
        const size_t end = entries_.size();
        for (size_t i = 0; i < end; ++i) {
            if (!entries_[i].live) {
                continue;
            }
            const Entry entry = entries_[i];
            entry.thunk(entry.object, entry.method, args...);
        }
    }

    void Clear() {
        if (raiseDepth_ > 0) {
            for (Entry& e : entries_) {
                e.live = false;
            }
            hasDead_ = !entries_.empty();
        } else {
            entries_.clear();
        }
        liveCount_ = 0;
    }

private:
    // Large enough for member pointers of every common ABI, virtual inheritance included.
    static constexpr size_t METHOD_BYTES = 4 * sizeof(void*);

    using Thunk = void (*)(void* object, const unsigned char* method,
                           std::add_lvalue_reference_t<Args>... args);

    struct Entry {
        void* object;
        const std::type_info* methodType;
        Thunk thunk;
        unsigned char method[METHOD_BYTES];
        bool live;
    };
    static_assert(std::is_trivially_copyable_v<Entry>);

    // Keeps the depth right even when a handler throws.
    struct RaiseScope {
        explicit RaiseScope(Event& e) : event(e) { ++event.raiseDepth_; }
        ~RaiseScope() {
            if (--event.raiseDepth_ == 0 && event.hasDead_) {
                event.Compact();
            }
        }
        RaiseScope(const RaiseScope&) = delete;
        RaiseScope& operator=(const RaiseScope&) = delete;
        Event& event;
    };

    template <class C, class M>
    static void Call(void* object, const unsigned char* bytes,
                     std::add_lvalue_reference_t<Args>... args) {
        M method;
        std::memcpy(&method, bytes, sizeof(M));
        (static_cast<C*>(object)->*method)(args...);
    }

    template <class C, class M> static Entry MakeEntry(C* object, M method) {
        static_assert(sizeof(M) <= METHOD_BYTES, "member pointer larger than expected");
        Entry e{};
        e.object = static_cast<void*>(object);
        e.methodType = &typeid(M);
        e.thunk = &Call<C, M>;
        std::memcpy(e.method, &method, sizeof(M));
        e.live = true;
        return e;
    }

    static bool SameHandler(const Entry& a, const Entry& b) {
        return a.object == b.object && *a.methodType == *b.methodType &&
               std::memcmp(a.method, b.method, METHOD_BYTES) == 0;
    }

    template <class C, class M> void Add(C* object, M method) {
        entries_.push_back(MakeEntry(object, method));
        ++liveCount_;
    }

    template <class C, class M> void Remove(C* object, M method) {
        const Entry key = MakeEntry(object, method);
        for (size_t i = entries_.size(); i-- > 0;) {
            if (!entries_[i].live || !SameHandler(entries_[i], key)) {
                continue;
            }
            if (raiseDepth_ > 0) {
                entries_[i].live = false;
                hasDead_ = true;
            } else {
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            --liveCount_;
            return;
        }
    }

    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.live; });
        hasDead_ = false;
    }

    std::vector<Entry> entries_;
    const char* name_ = nullptr;
    size_t liveCount_ = 0;
    int raiseDepth_ = 0;
    bool hasDead_ = false;
};

} // namespace rv
