#include "platform/input.h"

#include "platform/native_display.h"
#include "platform/sdl2/sdl_console.h"
#include "platform/sdl2/sdl_display.h"

// Keys are read from SDL's keyboard events and state and numbered by the
// classic PC set-1 scan codes (extended keys from 128 on).
namespace {
constexpr int keyCount = 256;

struct Keyboard {
    bool ready = false;
    bool focused = false;
    bool held[keyCount] = {};    // seen down by an examination and not seen up since
    bool pending[keyCount] = {}; // released after being seen held; not yet tested
};
Keyboard keyboard;

// Keys and hold jumps from a remote control: queued by the inject calls, made
// pending by the next examination, answered whatever the focus.
struct Injected {
    bool queued[keyCount] = {};
    bool pending[keyCount] = {};
    int queuedJump = -1;
    int pendingJump = -1;
};
Injected injected;

void takeInjected() {
    for (int i = 0; i < keyCount; ++i) {
        injected.pending[i] = injected.pending[i] || injected.queued[i];
        injected.queued[i] = false;
    }
    if (injected.queuedJump >= 0) injected.pendingJump = injected.queuedJump;
    injected.queuedJump = -1;
}

struct Mapping {
    SDL_Scancode sdl;
    int pc;
};
constexpr Mapping mappings[] = {
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},
    {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},
    {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},
    {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},
    {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},
    {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},
    {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},
    {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},
    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},
    {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},
    {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},
    {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
    {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},
    {SDL_SCANCODE_KP_ENTER, 156},
    {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},
    {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},
    {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},
    {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},
    {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},
    {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

// SDL scan code -> PC scan code (0: none), built once.
int pcCode[SDL_NUM_SCANCODES];

void buildTable() {
    for (const Mapping& m : mappings)
        pcCode[m.sdl] = m.pc;
}

void forgetKeys() {
    for (int i = 0; i < keyCount; ++i)
        keyboard.held[i] = keyboard.pending[i] = false;
}

// Key events in queue order: a press and release that both fall between two
// examinations still count once, as a person pressing the key meant.
void takeKeyEvent(const SDL_KeyboardEvent& event) {
    int code = pcCode[event.keysym.scancode];
    if (code <= 0) return;
    if (event.type == SDL_KEYDOWN) {
        keyboard.held[code] = true;
    } else if (keyboard.held[code]) {
        keyboard.held[code] = false;
        keyboard.pending[code] = true;
    }
}

void drainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            takeKeyEvent(event.key);
        else if (event.type == SDL_MOUSEBUTTONUP)
            sdlConsoleTakeMouse(event.button);
}

// The state catches what the events cannot: a key found up that was held.
void compareWithState() {
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    for (const Mapping& m : mappings) {
        if (state[m.sdl])
            keyboard.held[m.pc] = true;
        else if (keyboard.held[m.pc]) {
            keyboard.held[m.pc] = false;
            keyboard.pending[m.pc] = true;
        }
    }
}
} // namespace

bool inputKeyboardInit() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false; // the keyboard comes with the display
    buildTable();
    keyboard.ready = true;
    return true;
}

bool inputMouseInit() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void inputKeyboardRefresh() {
    takeInjected();
    if (!keyboard.ready) return;
    SDL_Window* window = sdlDisplayWindow();
    SDL_PumpEvents();
    // The speaker may have clicked the console: its keys drive the show as well.
    SDL_Window* focus = SDL_GetKeyboardFocus();
    bool focused = window && focus && (focus == window || focus == sdlConsoleWindow());
    if (!focused) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (keyboard.focused) forgetKeys(); // keys seen without the focus never count
        keyboard.focused = false;
        return;
    }
    keyboard.focused = true;
    drainEvents();
    compareWithState();
}

void inputMouseRefresh() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(nullptr, nullptr);
}

void inputKeyboardDiscard() {
    if (!keyboard.ready) return;
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    forgetKeys();
}

bool inputKeyReleased(int scanCode) {
    if (scanCode >= 0 && scanCode < keyCount && injected.pending[scanCode]) {
        injected.pending[scanCode] = false;
        return true;
    }
    if (!keyboard.focused || scanCode < 0 || scanCode >= keyCount) return false;
    if (!keyboard.pending[scanCode]) return false;
    keyboard.pending[scanCode] = false;
    return true;
}

void inputInjectKey(int scanCode) {
    if (scanCode >= 0 && scanCode < keyCount) injected.queued[scanCode] = true;
}

void inputInjectHoldJump(int hold) {
    if (hold >= 0) injected.queuedJump = hold;
}

int inputHoldJump() {
    int hold = injected.pendingJump;
    injected.pendingJump = -1;
    return hold;
}
