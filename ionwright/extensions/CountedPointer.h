#pragma once
// Reference counting for extensions and their factories. Counts change atomically, so a counted
// object may be shared between threads; the objects themselves are not locked.
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>

class non_copyable {
protected:
    non_copyable() = default;
    ~non_copyable() = default;

public:
    non_copyable(const non_copyable&) = delete;
    non_copyable& operator=(const non_copyable&) = delete;
};

// An object that carries its own reference count, 0 after construction. It is deleted through
// its virtual destructor when the last CountedPointer to it lets go.
class CCountedClass : public non_copyable {
public:
    CCountedClass() = default;
    virtual ~CCountedClass() = default;

    // Our own access to the count; CountedPointer is the only ordinary user.
    int32_t AddReference() const { return m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    int32_t ReleaseReference() const {
        return m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    int32_t GetReferenceCount() const { return m_nRefCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int32_t> m_nRefCount{0};
};

namespace ionwright {
// The error raised when a null pointer is followed. A class family whose message is part of its
// contract names it with a static NullReferenceMessage().
template <class T> const char* nullReferenceMessage() {
    if constexpr (requires { T::NullReferenceMessage(); })
        return T::NullReferenceMessage();
    else
        return "CountedPointer - null reference followed.";
}
} // namespace ionwright

template <class T> class CountedPointer {
public:
    CountedPointer() = default;
    CountedPointer(std::nullptr_t) {}
    CountedPointer(T* p) : p_(p) { acquire(); }
    CountedPointer(const CountedPointer& o) : p_(o.p_) { acquire(); }
    CountedPointer(CountedPointer&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> CountedPointer(const CountedPointer<U>& o)
        : p_(o.get()) {
        acquire();
    }
    ~CountedPointer() { release(); }

    CountedPointer& operator=(const CountedPointer& o) {
        reset(o.p_);
        return *this;
    }
    CountedPointer& operator=(CountedPointer&& o) noexcept {
        if (this != &o) {
            // Take o's target first: o may live inside the object that release() deletes.
            T* p = std::exchange(o.p_, nullptr);
            release();
            p_ = p;
        }
        return *this;
    }
    CountedPointer& operator=(T* p) {
        reset(p);
        return *this;
    }

    // Following a null pointer raises a runtime error rather than crashing the host.
    T* operator->() const {
        if (!p_)
            throw std::runtime_error(ionwright::nullReferenceMessage<T>());
        return p_;
    }
    T& operator*() const { return *operator->(); }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool IsNull() const { return p_ == nullptr; }

    friend bool operator==(const CountedPointer& a, const CountedPointer& b) {
        return a.p_ == b.p_;
    }
    friend bool operator==(const CountedPointer& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    void acquire() {
        if (p_)
            p_->AddReference();
    }
    void release() {
        if (p_ && p_->ReleaseReference() == 0)
            delete p_;
        p_ = nullptr;
    }
    void reset(T* p) {
        // Raise the new count first so that assigning an object to itself keeps it alive.
        if (p)
            p->AddReference();
        release();
        p_ = p;
    }

    T* p_ = nullptr;
};

// Shares an object that has no count of its own; the count lives beside it.
template <class T> class SharedPointer {
public:
    SharedPointer() = default;
    SharedPointer(std::nullptr_t) {}
    explicit SharedPointer(T* p) : p_(p), count_(p ? new std::atomic<int32_t>(1) : nullptr) {}
    SharedPointer(const SharedPointer& o) : p_(o.p_), count_(o.count_) { acquire(); }
    SharedPointer(SharedPointer&& o) noexcept
        : p_(std::exchange(o.p_, nullptr)), count_(std::exchange(o.count_, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> SharedPointer(const SharedPointer<U>& o)
        : p_(o.p_), count_(o.count_) {
        acquire();
    }
    ~SharedPointer() { release(); }

    SharedPointer& operator=(const SharedPointer& o) {
        if (this != &o) {
            SharedPointer keep(o);
            swap(keep);
        }
        return *this;
    }
    SharedPointer& operator=(SharedPointer&& o) noexcept {
        if (this != &o) {
            // Take o's object first: o may live inside the object that release() deletes.
            T* p = std::exchange(o.p_, nullptr);
            std::atomic<int32_t>* count = std::exchange(o.count_, nullptr);
            release();
            p_ = p;
            count_ = count;
        }
        return *this;
    }

    T* operator->() const {
        if (!p_)
            throw std::runtime_error(ionwright::nullReferenceMessage<T>());
        return p_;
    }
    T& operator*() const { return *operator->(); }
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool IsNull() const { return p_ == nullptr; }
    // Our own: how many holders share the object (0 for a null pointer).
    int32_t UseCount() const { return count_ ? count_->load(std::memory_order_relaxed) : 0; }

    void swap(SharedPointer& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(count_, o.count_);
    }

private:
    template <class U> friend class SharedPointer;

    void acquire() {
        if (count_)
            count_->fetch_add(1, std::memory_order_relaxed);
    }
    void release() {
        if (count_ && count_->fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete count_;
            delete p_;
        }
        p_ = nullptr;
        count_ = nullptr;
    }

    T* p_ = nullptr;
    std::atomic<int32_t>* count_ = nullptr;
};
