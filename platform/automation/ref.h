#pragma once

#include <utility>

/**
 * Ref<T>: an owning pointer to a reference-counted automation object.
 *
 * Copying a Ref adds a reference, destroying one releases it. T must offer
 * AddRef() and Release(); automation::Object does.
 */
namespace automation {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(const Ref& other) : object_(other.object_) {
        if (object_) object_->AddRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    Ref(const Ref<U>& other) : object_(other.get()) {
        if (object_) object_->AddRef();
    }
    template <class U>
    Ref(Ref<U>&& other) noexcept : object_(other.Detach()) {}
    ~Ref() { reset(); }

    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    /** Takes over a reference the caller already owns (a new object's first one). */
    static Ref Adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }

    /** Adds a reference of its own to @p object. */
    static Ref Share(T* object) {
        if (object) object->AddRef();
        return Adopt(object);
    }

    void reset() {
        if (T* old = std::exchange(object_, nullptr)) old->Release();
    }

    /** Gives up the reference without releasing it. */
    T* Detach() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

/** Creates a T holding its first reference. */
template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
    return Ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace automation
