// A real test's shim, preloaded into the program (LD_PRELOAD): the first
// thread that serves the remote's listener (the only caller of lws_service)
// stops for good once the file named by VELANDOR_TEST_STALL_LISTENER exists,
// as a listener caught in a loop of the library would: it neither beats nor
// answers again. The fresh listener that replaces it serves as ever. Nothing
// else of the program changes; without the variable the shim only passes
// each call on.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

struct lws_context;

extern "C" int lws_service(lws_context* context, int timeoutMs) {
    using Service = int (*)(lws_context*, int);
    static auto real = reinterpret_cast<Service>(dlsym(RTLD_NEXT, "lws_service"));
    static std::atomic<bool> stalled{false};
    const char* trigger = std::getenv("VELANDOR_TEST_STALL_LISTENER");
    if (trigger && access(trigger, F_OK) == 0 && !stalled.exchange(true))
        for (;;)
            pause(); // a signal's handler may run on this thread; it stays stopped after
    return real(context, timeoutMs);
}
