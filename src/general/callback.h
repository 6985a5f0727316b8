#pragma once
// Callbacks on named events: how the windows and other parts of the engine
// learn that a variable, a user function, the filter list or a composition
// field changed.
//
// A callback is registered for a key, a name (which may be null, a key of
// its own) and an event class; call_callbacks calls every callback of a key
// in the order in which they were added.

// Event classes, with the names and events they are raised with.
enum : int {
    CB_VARIABLE = 1,      // a set variable's name; 1 set (data: the new value), 2 unset
    CB_DIRECTORY = 2,     // the empty name; 0 the current directory changed
    CB_FILTER = 3,        // the empty name; 0 the filter definitions changed
    CB_FUNCTION = 4,      // the empty name: 1 a function was defined, 2 one was
                          // removed; a function's name: 3 it was selected
    CB_ATTACH_TYPES = 6,  // the empty name; 0 the attachment types were reloaded
    CB_COMPOSITION = 7,   // a composition field ("recipients", "subject", ...); 0 to 3
    CB_DIRSERVICE = 8,    // the empty name; 1 and 2 directory-service changes
};

// The event block handed to each callback.  A callback that sets `event` to
// -1 stops the callbacks after it.
struct callback_event {
    int event;
    void* data;
};

// A callback: its own data word and the event block; its result is what
// call_callbacks returns when it is the last one called.
using callback_fn = int (*)(void* data, callback_event* event);

// The record of one registered callback, owned by the table.
struct callback_record;

// Registers `fn` with `data` for (name, event_class), after the callbacks
// the key already has.  Returns the record, which stays valid until it is
// given to remove_callback.
callback_record* add_callback(const char* name, int event_class, callback_fn fn, void* data);

// Calls every callback of (name, event_class) with one event block
// {event, data}, in the order of adding, until one sets the event to -1.
// Callbacks may add and remove callbacks, their own record or any other
// included; a removed record is not called again.  Returns the last
// callback's result, or 0 when the key has none.
int call_callbacks(const char* name, int event_class, int event, void* data);

// Unregisters a record returned by add_callback; nothing for null.  The key
// stays known with no callbacks.
void remove_callback(callback_record* record);
