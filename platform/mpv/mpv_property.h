#pragma once

#include <mpv/client.h>

#include <string>

// A player's property as text; "" when the player has none by that name now.
inline std::string mpvStringProperty(mpv_handle* mpv, const char* name) {
    char* value = mpv_get_property_string(mpv, name);
    std::string text = value ? value : "";
    mpv_free(value);
    return text;
}
