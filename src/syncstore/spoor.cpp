/*
 * Runs classes that are built at run time: a send indexes the receiver's class table by selector
 * and hands the arguments to the method as std::any values read through a cursor. Building a class
 * and making an instance are themselves sends to class objects, wrapped by the plain functions at
 * the end. One shared state holds the class tree, the name registry and the queue of objects
 * awaiting destruction. spoor_Initialize has to run before a class can be made. Objects given to
 * spoor_DestroyLater under protection wait until spoor_Unprotect drains the queue.
 */
#include "syncstore/spoor.h"

#include <deque>
#include <memory>
#include <unordered_map>

#include "general/except.h"

namespace {

// The deferred queue grows only while depth is above 0, draining marks that spoor_Unprotect is
// emptying it, and numbering_valid tells whether the preorder numbers still match the class tree.
struct spoor_state {
    bool initialised = false;
    spClassObj* root = nullptr;
    spClassObj* meta = nullptr;
    std::vector<std::unique_ptr<spClassObj>> classes;  // creation order; never destroyed
    // Each name's objects, the one named last at the back, so a look-up of a
    // shared name finds it.
    std::unordered_map<std::string, std::vector<spoor_obj*>> registry;
    std::deque<spoor_obj*> deferred;
    int depth = 0;
    bool draining = false;
    bool numbering_valid = false;
};

spoor_state& state() {
    static spoor_state s;
    return s;
}

// Clears the name as well, so a second call returns at once. A vector that becomes empty leaves
// the map, because spoor_FindInstance calls back() on whatever it finds. The order of the rest is
// kept: with a and then b named "x" a look-up finds b, and once b is gone it finds a.
void unregister(spoor_obj* obj) {
    if (obj->instance_name.empty()) return;
    auto& reg = state().registry;
    auto it = reg.find(obj->instance_name);
    if (it != reg.end()) {
        auto& v = it->second;
        for (auto i = v.size(); i-- > 0;) {
            if (v[i] == obj) {
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (v.empty()) reg.erase(it);
    }
    obj->instance_name.clear();
}

[[noreturn]] void raise_abstract(std::string_view cls, std::string_view method) {
    std::string value = std::string(cls) + ":" + std::string(method);
    except_Raise("subclass responsibility", value.c_str());
}

std::any m_subclass_responsibility(spoor_obj*, sp_cursor& args) {
    auto cls = args.next<std::string_view>();
    auto method = args.next<std::string_view>();
    raise_abstract(cls, method);
}

// Unregisters first, so an object sits under one name at a time; giving it the same name again
// moves it to the back, where look-ups find it. An empty name just ends the registration.
std::any m_set_instance_name(spoor_obj* self, sp_cursor& args) {
    auto name = args.next<std::string_view>();
    unregister(self);
    if (!name.empty()) {
        self->instance_name = std::string(name);
        state().registry[self->instance_name].push_back(self);
    }
    return {};
}

// The test is for spClass exactly, so an instance of a class derived from spClass would fail it.
// Being an assert, it vanishes under NDEBUG.
spClassObj* as_class(spoor_obj* obj) {
    assert(obj->cls == state().meta);
    return static_cast<spClassObj*>(obj);
}

std::any m_add_method(spoor_obj* self, sp_cursor& args) {
    auto* cls = as_class(self);
    auto name = args.next<std::string_view>();
    auto desc = args.next<std::string_view>();
    auto fn = args.next<sp_method>();
    cls->methods.push_back({std::string(name), std::string(desc), fn});
    // The entry's index is its selector. The cast matters because spSend_i extracts exactly an
    // int16_t from the std::any.
    return static_cast<std::int16_t>(cls->methods.size() - 1);
}

std::any m_add_override(spoor_obj* self, sp_cursor& args) {
    auto* cls = as_class(self);
    auto sel = args.next<SpoorSelector>();
    auto desc = args.next<std::string_view>();
    auto fn = args.next<sp_method>();
    assert(sel >= 0 && static_cast<std::size_t>(sel) < cls->methods.size());
    auto& m = cls->methods[static_cast<std::size_t>(sel)];
    // An empty description keeps the inherited one. The name is left alone in either case, so
    // findMethod gives the same selector as in the superclass.
    if (!desc.empty()) m.description = std::string(desc);
    m.function = fn;
    return {};
}

// Scans from slot 0, so of two entries with one name the lower selector wins; -1 means there is
// none.
std::any m_find_method(spoor_obj* self, sp_cursor& args) {
    auto* cls = as_class(self);
    auto name = args.next<std::string_view>();
    for (std::size_t i = 0; i < cls->methods.size(); ++i)
        if (cls->methods[i].name == name) return static_cast<std::int16_t>(i);
    return static_cast<std::int16_t>(-1);
}

std::any m_method_description(spoor_obj* self, sp_cursor& args) {
    auto* cls = as_class(self);
    auto sel = args.next<SpoorSelector>();
    // The view points into the table, so it lasts until the entry is overridden or the table
    // grows. A negative selector turns into a huge index, on which at() throws.
    return std::string_view(cls->methods.at(static_cast<std::size_t>(sel)).description);
}

// Recurses before running the class's own init, so an init may rely on what its superclasses have
// set up.
void init_chain(spClassObj* cls, spoor_obj* obj) {
    if (cls == nullptr) return;
    init_chain(cls->superclass, obj);
    if (cls->init != nullptr) cls->init(obj);
}

std::any m_initialize_instance(spoor_obj* self, sp_cursor& args) {
    auto* cls = as_class(self);
    auto* obj = args.next<spoor_obj*>();
    obj->cls = cls;
    init_chain(cls, obj);
    return {};
}

// The walk ends at spoor at the latest, which has make_plain. An inherited factory allocates the
// superclass's C++ type, so a class whose instances have further fields needs a factory of its
// own.
sp_factory factory_of(const spClassObj* cls) {
    for (; cls != nullptr; cls = cls->superclass)
        if (cls->make != nullptr) return cls->make;
    return nullptr;
}

std::any m_new_instance(spoor_obj* self, sp_cursor&) {
    auto* cls = as_class(self);
    sp_factory make = factory_of(cls);
    assert(make != nullptr);
    // Holds the object until initialisation is through: when an init raises, the memory is freed
    // here and no final function runs.
    std::unique_ptr<spoor_obj> obj(make());
    spSend(cls, m_spClass_initializeInstance, obj.get());
    return static_cast<void*>(obj.release());
}

spoor_obj* make_plain() { return new spoor_obj; }
spoor_obj* make_class() { return new spClassObj; }

void spoor_init(spoor_obj* obj) { obj->instance_name.clear(); }
void spoor_final(spoor_obj* obj) { unregister(obj); }

void spclass_init(spoor_obj* obj) {
    auto* c = static_cast<spClassObj*>(obj);
    c->superclass = nullptr;
    c->methods.clear();
    c->subclasses.clear();
    c->init = c->final = nullptr;
    c->make = nullptr;
}

// Gives a class and its descendants the half-open range from preorder to preorder_end. With A
// below spoor and B below A, spoor gets 0, spClass 1, A 2 and B 3; A's range is then [2, 4), which
// holds B but not spClass.
void number(spClassObj* cls, int& next) {
    cls->preorder = next++;
    for (auto* sub : cls->subclasses) number(sub, next);
    cls->preorder_end = next;
}

std::any call(spoor_obj* receiver, const MethodDescriptor& m, std::vector<std::any>& args,
              std::string_view method_name) {
    // An abstract entry becomes a send of selector 0, whose root method raises, so the null
    // pointer below is not called. The class reported is the receiver's own, which may lie below
    // the class that declared the entry.
    if (m.function == nullptr) {
        spSend(receiver, m_spoor_subclassResponsibility, std::string_view(receiver->cls->class_name),
               method_name);
    }
    sp_cursor cursor(args);
    return m.function(receiver, cursor);
}

}  // namespace

// The two classes are wired by hand because newInstance already needs spClass to exist. spClass is
// an instance of itself and a subclass of spoor.
void spoor_Initialize() {
    auto& s = state();
    if (s.initialised) return;
    auto root = std::make_unique<spClassObj>();
    auto meta = std::make_unique<spClassObj>();
    s.root = root.get();
    s.meta = meta.get();
    root->cls = s.meta;
    root->class_name = "spoor";
    root->description = "root of the SPOOR class hierarchy";
    root->init = spoor_init;
    root->final = spoor_final;
    root->make = make_plain;
    meta->cls = s.meta;
    meta->superclass = s.root;
    meta->class_name = "spClass";
    meta->description = "class of SPOOR classes";
    meta->init = spclass_init;
    meta->make = make_class;
    root->subclasses.push_back(s.meta);
    root->methods = {
        {"subclassResponsibility", "abstract supermethod erroneously selected", m_subclass_responsibility},
        {"setInstanceName", "name an instance and place it in the registry", m_set_instance_name},
    };
    meta->methods = root->methods;
    // List order fixes the selectors: after the two entries copied from spoor these take slots 2
    // to 7, which must agree with the m_spClass constants.
    meta->methods.insert(meta->methods.end(), {
        {"addMethod", "add a method to a class's methodtable", m_add_method},
        {"addOverride", "add an override to a class's methodtable", m_add_override},
        {"findMethod", "find a method selector by name", m_find_method},
        {"methodDescription", "get a method description by selector", m_method_description},
        {"initializeInstance", "initialize an instance of a class", m_initialize_instance},
        {"newInstance", "allocate a new instance of a class", m_new_instance},
    });
    s.classes.push_back(std::move(root));
    s.classes.push_back(std::move(meta));
    s.initialised = true;
}

spClassObj* spoor_Class() { return state().root; }
spClassObj* spClass_Class() { return state().meta; }

// spclass_init has reset the new object by the time newInstance returns, so the fields are filled
// in afterwards. Names are not checked for duplicates; spoor_FindClass returns the class created
// first.
spClassObj* spoor_CreateClass(std::string_view name, std::string_view description,
                              spClassObj* superclass, sp_factory make, sp_init_fn init,
                              sp_init_fn final) {
    auto& s = state();
    assert(s.initialised);
    std::unique_ptr<spClassObj> cls(
        static_cast<spClassObj*>(spSend_p(s.meta, m_spClass_newInstance)));
    // The tree is about to gain a node, so the next spoor_IsA has to renumber it.
    s.numbering_valid = false;
    cls->superclass = superclass != nullptr ? superclass : s.root;
    cls->class_name = std::string(name);
    cls->description = std::string(description);
    cls->init = init;
    cls->final = final;
    cls->make = make;
    cls->methods = cls->superclass->methods;
    cls->superclass->subclasses.push_back(cls.get());
    s.classes.push_back(std::move(cls));
    return s.classes.back().get();
}

spClassObj* spoor_FindClass(std::string_view name) {
    for (auto& c : state().classes)
        if (c->class_name == name) return c.get();
    return nullptr;
}

spoor_obj* spoor_FindInstance(std::string_view name) {
    auto& reg = state().registry;
    auto it = reg.find(std::string(name));
    return it == reg.end() ? nullptr : it->second.back();
}

// Renumbers the tree if a class was added since the last test; after that a range check replaces
// the walk up the superclasses.
bool spoor_IsA(const spoor_obj* obj, const spClassObj* cls) {
    auto& s = state();
    if (!s.numbering_valid) {
        int next = 0;
        number(s.root, next);
        s.numbering_valid = true;
    }
    return obj->cls->preorder >= cls->preorder && obj->cls->preorder < cls->preorder_end;
}

// The name goes first, so a look-up made by a final function no longer finds the dying object.
// spoor_final unregisters again, which catches a name given while the finals ran.
void spoor_Destroy(spoor_obj* obj) {
    unregister(obj);
    for (spClassObj* c = obj->cls; c != nullptr; c = c->superclass)
        if (c->final != nullptr) c->final(obj);
}

void spoor_Free(spoor_obj* obj) { delete obj; }

// A queued object keeps its registration, so spoor_FindInstance can still return it until the
// drain. The queue is not checked for duplicates: hand an object over once.
void spoor_DestroyLater(spoor_obj* obj) {
    auto& s = state();
    if (s.depth > 0) {
        s.deferred.push_back(obj);
        return;
    }
    spoor_Destroy(obj);
    spoor_Free(obj);
}

void spoor_Protect() { ++state().depth; }

void spoor_Unprotect() {
    auto& s = state();
    --s.depth;
    // A final function may itself protect and unprotect, which brings the depth back to 0 in
    // mid-drain. The draining flag stops that inner call from starting a second loop; whatever it
    // queued is picked up by the outer one.
    if (s.depth > 0 || s.draining) return;
    s.draining = true;
    try {
        while (!s.deferred.empty()) {
            spoor_obj* obj = s.deferred.front();
            s.deferred.pop_front();
            // Frees the object even when one of its final functions raises.
            std::unique_ptr<spoor_obj> owned(obj);
            spoor_Destroy(obj);
        }
    } catch (...) {
        // Objects still queued stay there for a later spoor_Unprotect; a flag left set would block
        // that drain.
        s.draining = false;
        throw;
    }
    s.draining = false;
}

int spoor_ProtectDepth() { return state().depth; }

std::any spoor_SendArgs(spoor_obj* receiver, SpoorSelector sel, std::vector<std::any> args) {
    const auto& table = receiver->cls->methods;
    assert(sel >= 0 && static_cast<std::size_t>(sel) < table.size());
    const auto& m = table[static_cast<std::size_t>(sel)];
    return call(receiver, m, args, m.name);
}

// The look-up starts above cls, not above the receiver's class. If B inherits a method from A and
// that method super-sends on a B, starting from B would find A's method again and recurse without
// end.
std::any spoor_SuperArgs(spClassObj* cls, spoor_obj* receiver, SpoorSelector sel,
                         std::vector<std::any> args) {
    assert(cls->superclass != nullptr);
    const auto& table = cls->superclass->methods;
    assert(sel >= 0 && static_cast<std::size_t>(sel) < table.size());
    const auto& m = table[static_cast<std::size_t>(sel)];
    return call(receiver, m, args, cls->methods[static_cast<std::size_t>(sel)].name);
}

// The arguments must have exactly the types m_add_method reads, since std::any_cast does not
// convert.
SpoorSelector spoor_AddMethod(spClassObj* cls, std::string_view name, std::string_view description,
                              sp_method function) {
    return spSend_i(cls, m_spClass_addMethod, name, description, function);
}

void spoor_AddOverride(spClassObj* cls, SpoorSelector sel, std::string_view description,
                       sp_method function) {
    spSend(cls, m_spClass_addOverride, sel, description, function);
}

SpoorSelector spoor_FindMethod(spClassObj* cls, std::string_view name) {
    return spSend_i(cls, m_spClass_findMethod, name);
}

spoor_obj* spoor_NewInstance(spClassObj* cls) {
    return static_cast<spoor_obj*>(spSend_p(cls, m_spClass_newInstance));
}

void spoor_SetInstanceName(spoor_obj* obj, std::string_view name) {
    spSend(obj, m_spoor_setInstanceName, name);
}
