/*
 * Looks for DRI3 first and DRI2 only if that is missing; null means no.
 */
#include "platform/x11/x11_direct.h"

#include <X11/Xlib.h>

bool x11DirectRendering(_XDisplay* x11) {
    if (!x11) return false;
    int opcode = 0, event = 0, error = 0;
    return XQueryExtension(x11, "DRI3", &opcode, &event, &error) ||
           XQueryExtension(x11, "DRI2", &opcode, &event, &error);
}
