#pragma once
// The object system of the synchronisation store.
//
// Classes are objects made at run time.  Each carries a method table of
// named, described entries; a subclass starts with a copy of its
// superclass's table and replaces entries with overrides.  A send finds the
// method by its selector, its index in the table, so a selector names the
// same method in every class that descends from the class that added it.
// An entry without a function is abstract: sending it raises
// "subclass responsibility" with the value "<class>:<method>".
//
// Instances are plain C++ objects deriving from spoor_obj; a class makes
// its instances through the factory given at its creation, and its init
// and final functions run over them from the root down and leaf first.
// Every object made by newInstance is owned by the object system until
// spoor_DestroyLater (or spoor_Destroy followed by spoor_Free).
#include <any>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct spClassObj;

struct spoor_obj {
    spClassObj* cls = nullptr;
    std::string instance_name;  // empty when the object is not registered
    virtual ~spoor_obj() = default;
};

using SpoorSelector = std::int16_t;

// The further arguments of a send, read by the method in order.  Reading an
// argument of another type than the sender passed is a bug of the caller.
class sp_cursor {
public:
    explicit sp_cursor(std::vector<std::any>& args) : args_(args) {}
    template <class T>
    T next() {
        assert(pos_ < args_.size());
        T* p = std::any_cast<T>(&args_[pos_++]);
        assert(p != nullptr);
        return *p;
    }
    std::size_t remaining() const { return args_.size() - pos_; }

private:
    std::vector<std::any>& args_;
    std::size_t pos_ = 0;
};

// A method takes the receiver and the cursor and answers the send's result
// (an empty std::any for a method without one).
using sp_method = std::any (*)(spoor_obj* self, sp_cursor& args);
using sp_init_fn = void (*)(spoor_obj* self);
using sp_factory = spoor_obj* (*)();

struct MethodDescriptor {
    std::string name;
    std::string description;
    sp_method function = nullptr;  // null: abstract
};

struct spClassObj : spoor_obj {
    spClassObj* superclass = nullptr;  // null only for spoor
    std::vector<MethodDescriptor> methods;
    std::vector<spClassObj*> subclasses;  // direct subclasses in creation order
    std::string class_name;
    std::string description;
    sp_init_fn init = nullptr;
    sp_init_fn final = nullptr;
    sp_factory make = nullptr;  // null: the superclass's factory
    int preorder = 0;
    int preorder_end = 0;
};

// Selectors of the object system's own methods; every class's table begins
// with the first two.
inline constexpr SpoorSelector m_spoor_subclassResponsibility = 0;
inline constexpr SpoorSelector m_spoor_setInstanceName = 1;
inline constexpr SpoorSelector m_spClass_addMethod = 2;
inline constexpr SpoorSelector m_spClass_addOverride = 3;
inline constexpr SpoorSelector m_spClass_findMethod = 4;
inline constexpr SpoorSelector m_spClass_methodDescription = 5;
inline constexpr SpoorSelector m_spClass_initializeInstance = 6;
inline constexpr SpoorSelector m_spClass_newInstance = 7;

// Builds the two base classes, once; later calls do nothing.
void spoor_Initialize();

// The root class and the class of classes (after spoor_Initialize).
spClassObj* spoor_Class();
spClassObj* spClass_Class();

// Makes a class below `superclass` (null: spoor) whose table begins as a
// copy of the superclass's as it is now: add a class's methods before any
// subclass of it is made.  `make` allocates one instance (null: inherit the
// superclass's factory).  The class lives to the end of the process.
spClassObj* spoor_CreateClass(std::string_view name, std::string_view description,
                              spClassObj* superclass, sp_factory make, sp_init_fn init,
                              sp_init_fn final);

// The class or registered object of that exact name, or null.
[[nodiscard]] spClassObj* spoor_FindClass(std::string_view name);
[[nodiscard]] spoor_obj* spoor_FindInstance(std::string_view name);

// True when the object's class is `cls` or one of its descendants.
[[nodiscard]] bool spoor_IsA(const spoor_obj* obj, const spClassObj* cls);

// Removes the object's registry entry and runs the final functions, leaf
// first; the memory stays until spoor_Free.
void spoor_Destroy(spoor_obj* obj);
void spoor_Free(spoor_obj* obj);
// Destroys and frees the object now, or queues it while the system is
// protected.
void spoor_DestroyLater(spoor_obj* obj);
// Protection nests; the Unprotect that brings the depth to 0 or below
// destroys the queued objects.  The depth may go below 0.
void spoor_Protect();
void spoor_Unprotect();
[[nodiscard]] int spoor_ProtectDepth();

// The send: finds the entry at `sel` in the receiver's class and calls it.
std::any spoor_SendArgs(spoor_obj* receiver, SpoorSelector sel, std::vector<std::any> args);
// The super-send: the entry is taken from the superclass of `cls`, the
// class whose method is running.
std::any spoor_SuperArgs(spClassObj* cls, spoor_obj* receiver, SpoorSelector sel,
                         std::vector<std::any> args);

namespace spoor_detail {
template <class R>
R result(std::any a) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else {
        return std::any_cast<R>(a);
    }
}
}  // namespace spoor_detail

// The typed send family: one generic send, with the result kinds named.
template <class R = void, class... A>
R spSendT(spoor_obj* receiver, SpoorSelector sel, A... args) {
    return spoor_detail::result<R>(spoor_SendArgs(receiver, sel, {std::any(args)...}));
}
template <class R = void, class... A>
R spSuperT(spClassObj* cls, spoor_obj* receiver, SpoorSelector sel, A... args) {
    return spoor_detail::result<R>(spoor_SuperArgs(cls, receiver, sel, {std::any(args)...}));
}

template <class... A> void spSend(spoor_obj* r, SpoorSelector s, A... a) { spSendT<void>(r, s, a...); }
template <class... A> std::int16_t spSend_i(spoor_obj* r, SpoorSelector s, A... a) { return spSendT<std::int16_t>(r, s, a...); }
template <class... A> std::int32_t spSend_l(spoor_obj* r, SpoorSelector s, A... a) { return spSendT<std::int32_t>(r, s, a...); }
template <class... A> std::uint32_t spSend_ul(spoor_obj* r, SpoorSelector s, A... a) { return spSendT<std::uint32_t>(r, s, a...); }
template <class... A> void* spSend_p(spoor_obj* r, SpoorSelector s, A... a) { return spSendT<void*>(r, s, a...); }
template <class... A> double spSend_d(spoor_obj* r, SpoorSelector s, A... a) { return spSendT<double>(r, s, a...); }
template <class... A> void spSuper(spClassObj* c, spoor_obj* r, SpoorSelector s, A... a) { spSuperT<void>(c, r, s, a...); }
template <class... A> std::int16_t spSuper_i(spClassObj* c, spoor_obj* r, SpoorSelector s, A... a) { return spSuperT<std::int16_t>(c, r, s, a...); }
template <class... A> void* spSuper_p(spClassObj* c, spoor_obj* r, SpoorSelector s, A... a) { return spSuperT<void*>(c, r, s, a...); }

// Class-side conveniences over the sends of the spClass methods.
SpoorSelector spoor_AddMethod(spClassObj* cls, std::string_view name, std::string_view description,
                              sp_method function);
void spoor_AddOverride(spClassObj* cls, SpoorSelector sel, std::string_view description,
                       sp_method function);
[[nodiscard]] SpoorSelector spoor_FindMethod(spClassObj* cls, std::string_view name);
// Makes an instance of `cls` and runs the init functions; when one raises,
// the memory is freed and the exception passes on.
spoor_obj* spoor_NewInstance(spClassObj* cls);
void spoor_SetInstanceName(spoor_obj* obj, std::string_view name);
