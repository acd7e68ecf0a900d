#pragma once

// The messages between the web-process extension and the UI process, shared
// by both sides so they cannot drift apart. Each message a web process sends
// is a struct with
//   kName    the user message's name,
//   kType    its GVariant type,
//   pack()   the parameters to send (a floating GVariant),
//   unpack() the message read from parameters of its type (read() checks the
//            name and the type first); text fields are views into the
//            parameters and valid as long as they are.
// ExtensionSetup, the data the UI process hands each web process as it
// starts, has a type, pack() and unpack() but no name of its own.
// The UI side never trusts the bytes: a web process may be compromised.
#include <glib.h>

#include <optional>

namespace tavrine::wire {

// The message of this kind in a user message's name and parameters, or none.
template <class Message>
std::optional<Message> read(const char* name, GVariant* parameters) {
    if (g_strcmp0(name, Message::kName) != 0) return std::nullopt;
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(Message::kType))) return std::nullopt;
    return Message::unpack(parameters);
}

}  // namespace tavrine::wire
