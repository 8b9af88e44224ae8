// Measures what a player of a windowed X11 program feels: first pixels, CPU, wake-ups, memory, key and resize latency.
//
// window_probe [--keys K1,K2] [--enter KEY] [--sizes WxH,...] [--repeat N] -- PROGRAM ARGS...
// Starts PROGRAM on $DISPLAY (a server without a window manager, e.g. Xvfb) and prints one "name value" line
// per figure:
//   maps, destroys        top-level windows mapped / destroyed before the first pixels
//   first_map_ms          launch -> the window is mapped
//   first_pixels_ms       launch -> the window shows more than one colour
//   launch_cpu_ms         CPU (user + system, every thread) from launch until it has been still for 0.5 s
//   menu_wakeups_per_s    context switches of every thread per second on the first still screen
//   level_wakeups_per_s   the same, still, after pressing the --enter key (if any)
//   level_peak_rss_mb     peak resident memory (VmHWM) on that screen
//   threads               threads of the process there
//   key_frame_ms          at the first size, a key press (alternately K1 and K2) -> the pixels change, median
//                         (the server's DAMAGE report of the window says when it was drawn to; its pixels are
//                         then read once to check that they changed)
//   resize_WxH_ms         a resize to WxH -> its new area is drawn (from a quarter the size), median of 3
// Pixels are read with MIT-SHM, keys sent with XTEST, so the probe adds well under a millisecond a look.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static pid_t child;

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleepMs(double ms) {
    struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
    nanosleep(&t, NULL);
}

static void fail(const char* why) {
    fprintf(stderr, "window_probe: %s\n", why);
    if (child > 0) kill(child, SIGKILL);
    exit(1);
}

// CPU milliseconds of the whole process (all threads), from /proc/PID/stat.
static double cpuMs(void) {
    char path[64], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", child);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    char* p = strrchr(buf, ')');
    if (!p) return -1;
    unsigned long utime = 0, stime = 0;
    // fields after the command: state(3) ... utime(14) stime(15)
    int field = 2;
    for (char* tok = strtok(p + 1, " "); tok; tok = strtok(NULL, " ")) {
        ++field;
        if (field == 14) utime = strtoul(tok, NULL, 10);
        if (field == 15) {
            stime = strtoul(tok, NULL, 10);
            break;
        }
    }
    return (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// Context switches (voluntary and not) summed over every thread, and the number of threads.
static long switches(int* threads) {
    char path[300];
    snprintf(path, sizeof path, "/proc/%d/task", child);
    DIR* d = opendir(path);
    if (!d) return -1;
    long total = 0;
    int count = 0;
    for (struct dirent* e; (e = readdir(d));) {
        if (e->d_name[0] == '.') continue;
        ++count;
        char file[600], line[256];
        snprintf(file, sizeof file, "%s/%s/status", path, e->d_name);
        FILE* f = fopen(file, "r");
        if (!f) continue;
        while (fgets(line, sizeof line, f)) {
            long v;
            if (sscanf(line, "voluntary_ctxt_switches: %ld", &v) == 1 ||
                sscanf(line, "nonvoluntary_ctxt_switches: %ld", &v) == 1)
                total += v;
        }
        fclose(f);
    }
    closedir(d);
    if (threads) *threads = count;
    return total;
}

static long statusKb(const char* key) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", child);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    long v = -1;
    size_t len = strlen(key);
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, key, len)) v = strtol(line + len + 1, NULL, 10);
    fclose(f);
    return v;
}

// The window's pixels through one shared-memory image as large as the largest window measured.
static XShmSegmentInfo shm;
static XImage* shot;
static unsigned* previous;
static size_t shotPixels;

static void makeShot(int maxW, int maxH) {
    int screen = DefaultScreen(dpy);
    shot = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, NULL, &shm,
                           maxW, maxH);
    if (!shot) fail("no MIT-SHM image");
    shm.shmid = shmget(IPC_PRIVATE, (size_t)shot->bytes_per_line * shot->height, IPC_CREAT | 0600);
    shm.shmaddr = shot->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(dpy, &shm);
    shmctl(shm.shmid, IPC_RMID, NULL);
    previous = malloc((size_t)maxW * maxH * 4);
    shotPixels = (size_t)maxW * maxH;
}

// Reads the rectangle x, y, w, h of the window into the image's top left (its rows keep their full stride).
static int grabAt(Window w, int x, int y, int width, int height) {
    XImage sub = *shot;
    sub.width = width;
    sub.height = height;
    return XShmGetImage(dpy, w, &sub, x, y, AllPlanes);
}

static int grab(Window w, int width, int height) { return grabAt(w, 0, 0, width, height); }

static int xErrors;
static int countError(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    ++xErrors;
    return 0;
}

static void windowSize(Window w, int* width, int* height) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, w, &a);
    *width = a.width;
    *height = a.height;
}

static int differs(int width, int height) {
    for (int y = 0; y < height; ++y) {
        const unsigned* row = (const unsigned*)(shot->data + (size_t)y * shot->bytes_per_line);
        if (memcmp(row, previous + (size_t)y * width, (size_t)width * 4)) return 1;
    }
    return 0;
}

static void remember(int width, int height) {
    for (int y = 0; y < height; ++y)
        memcpy(previous + (size_t)y * width, shot->data + (size_t)y * shot->bytes_per_line, (size_t)width * 4);
}

static int severalColours(int width, int height) {
    const unsigned first = *(const unsigned*)shot->data & 0xFFFFFF;
    for (int y = 0; y < height; y += 2) {
        const unsigned* row = (const unsigned*)(shot->data + (size_t)y * shot->bytes_per_line);
        for (int x = 0; x < width; x += 2)
            if ((row[x] & 0xFFFFFF) != first) return 1;
    }
    return 0;
}

// Waits until the pixels of the window's rectangle x, y, w, h differ from those remembered (by `remember`
// of the same rectangle); answers the milliseconds since `since`, or -1. Looks every half millisecond, so
// that the probe's own reading never keeps the display server from the program it measures.
static double untilChanged(Window w, int x, int y, int width, int height, double since, double timeoutMs) {
    while (nowMs() - since < timeoutMs) {
        if (grabAt(w, x, y, width, height) && differs(width, height)) return nowMs() - since;
        sleepMs(0.5);
    }
    return -1;
}

// Waits until the server reports drawing on the window (`damage`, reporting once it is non-empty) that left
// its pixels other than those remembered; answers the milliseconds since `since`, or -1. Only the server's
// reports are waited on, so the program measured never shares the server with the probe's reading.
static int damageEvent;
static double untilDrawn(Window w, Damage damage, int width, int height, double since, double timeoutMs) {
    for (;;) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type != damageEvent + XDamageNotify) continue;
            const double at = nowMs() - since;
            XDamageSubtract(dpy, damage, None, None);
            if (grab(w, width, height) && differs(width, height)) return at;
        }
        const double left = timeoutMs - (nowMs() - since);
        if (left <= 0) return -1;
        struct pollfd connection = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&connection, 1, (int)(left < 1 ? 1 : left));
    }
}

static void waitStill(double quietMs, double timeoutMs) {
    const double start = nowMs();
    double last = cpuMs(), lastChange = nowMs();
    while (nowMs() - start < timeoutMs) {
        sleepMs(50);
        const double c = cpuMs();
        if (c != last) {
            last = c;
            lastChange = nowMs();
        } else if (nowMs() - lastChange >= quietMs) {
            return;
        }
    }
}

static double wakeupsPerSecond(double ms) {
    const long before = switches(NULL);
    sleepMs(ms);
    return (switches(NULL) - before) * 1000.0 / ms;
}

static void pressKey(const char* name) {
    const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(name));
    if (!code) fail("unknown key");
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XFlush(dpy);
}

static int compareDoubles(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* v, int n) {
    qsort(v, n, sizeof *v, compareDoubles);
    return n ? (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2) : -1;
}

int main(int argc, char** argv) {
    const char* keys = "Right,Left";
    const char* enter = NULL;
    const char* sizes = "720x1280,1440x2560,2880x5120";
    int repeat = 9, program = 0;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--")) {
            program = i + 1;
            break;
        }
        if (i + 1 >= argc) fail("a flag needs a value");
        if (!strcmp(argv[i], "--keys")) keys = argv[++i];
        else if (!strcmp(argv[i], "--enter")) enter = argv[++i];
        else if (!strcmp(argv[i], "--sizes")) sizes = argv[++i];
        else if (!strcmp(argv[i], "--repeat")) repeat = atoi(argv[++i]);
        else fail("unknown flag");
    }
    if (!program || program >= argc) fail("usage: window_probe [flags] -- PROGRAM ARGS...");
    dpy = XOpenDisplay(NULL);
    if (!dpy) fail("cannot open the display");
    XSetErrorHandler(countError);
    const Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const double launch = nowMs();
    child = fork();
    if (child == 0) {
        execvp(argv[program], argv + program);
        _exit(127);
    }

    // Launch: maps and destroys of top-level windows until the first one is mapped and shows pixels.
    int maps = 0, destroys = 0;
    Window window = 0;
    double firstMap = -1;
    while (!window) {
        if (nowMs() - launch > 20000) fail("no window within 20 s");
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify && e.xmap.event == root) {
                ++maps;
                if (!window) {
                    window = e.xmap.window;
                    firstMap = nowMs() - launch;
                }
            } else if (e.type == DestroyNotify && e.xdestroywindow.event == root) {
                ++destroys;
            }
        }
        sleepMs(0.2);
    }
    makeShot(DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy)));
    double firstPixels = -1;
    while (firstPixels < 0 && nowMs() - launch < 20000) {
        int width, height;
        windowSize(window, &width, &height);
        if (grab(window, width, height) && severalColours(width, height)) firstPixels = nowMs() - launch;
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify && e.xmap.event == root) ++maps, window = e.xmap.window;
            if (e.type == DestroyNotify && e.xdestroywindow.event == root) ++destroys;
        }
        sleepMs(0.2);
    }
    printf("maps %d\ndestroys %d\nfirst_map_ms %.1f\nfirst_pixels_ms %.1f\n", maps, destroys, firstMap,
           firstPixels);

    waitStill(500, 15000);
    printf("launch_cpu_ms %.0f\n", cpuMs());
    printf("menu_wakeups_per_s %.1f\n", wakeupsPerSecond(3000));

    if (enter) {
        pressKey(enter);
        waitStill(500, 10000);
    }
    int threads = 0;
    switches(&threads);
    printf("level_wakeups_per_s %.1f\n", wakeupsPerSecond(3000));
    printf("level_peak_rss_mb %.1f\nthreads %d\n", statusKb("VmHWM:") / 1024.0, threads);

    // Key -> frame at 720 x 1280 (the first size asked for).
    int firstW = 720, firstH = 1280;
    sscanf(sizes, "%dx%d", &firstW, &firstH);
    XMoveResizeWindow(dpy, window, 0, 0, firstW, firstH);
    XSync(dpy, False);
    waitStill(300, 5000);
    // No window manager gives the focus: the probe does, and keeps the pointer inside the window.
    XTestFakeMotionEvent(dpy, DefaultScreen(dpy), firstW / 2, firstH / 2, CurrentTime);
    XSetInputFocus(dpy, window, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
    int damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) fail("no DAMAGE extension");
    const Damage damage = XDamageCreate(dpy, window, XDamageReportNonEmpty);
    double latencies[64];
    int got = 0;
    char keyA[32] = "Right", keyB[32] = "Left";
    sscanf(keys, "%31[^,],%31s", keyA, keyB);
    for (int i = 0; i < repeat && i < 64; ++i) {
        int width, height;
        windowSize(window, &width, &height);
        grab(window, width, height);
        remember(width, height);
        XDamageSubtract(dpy, damage, None, None);
        XSync(dpy, False);
        for (XEvent e; XPending(dpy);) XNextEvent(dpy, &e);  // reports of what was drawn before
        const double sent = nowMs();
        pressKey(i % 2 ? keyB : keyA);
        const double t = untilDrawn(window, damage, width, height, sent, 2000);
        if (t >= 0) latencies[got++] = t;
        waitStill(200, 3000);
    }
    printf("key_frame_ms %.2f\n", median(latencies, got));
    XDamageDestroy(dpy, damage);

    // Resizes, each from a small window, so the measured one grows and every pixel of it is new.
    for (const char* s = sizes; s && *s;) {
        int w = 0, h = 0;
        if (sscanf(s, "%dx%d", &w, &h) != 2) break;
        double times[16];
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            XMoveResizeWindow(dpy, window, 0, 0, w / 4, h / 4);
            XSync(dpy, False);
            waitStill(300, 5000);
            // A patch of the new area, which the program must fill.
            const int px = w * 3 / 4, py = h * 3 / 4, pw = 64, ph = 64;
            XResizeWindow(dpy, window, w, h);
            XSync(dpy, False);
            const double sent = nowMs();
            grabAt(window, px, py, pw, ph);
            remember(pw, ph);
            const double t = untilChanged(window, px, py, pw, ph, sent, 5000);
            if (t >= 0) times[n++] = t + 0.0;
        }
        printf("resize_%dx%d_ms %.1f\n", w, h, median(times, n));
        waitStill(300, 5000);
        s = strchr(s, ',');
        if (s) ++s;
    }
    printf("peak_rss_mb %.1f\n", statusKb("VmHWM:") / 1024.0);
    kill(child, SIGTERM);
    for (int i = 0; i < 50 && waitpid(child, NULL, WNOHANG) == 0; ++i) sleepMs(20);
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    if (xErrors) fprintf(stderr, "window_probe: %d X errors (reading a window that went, or lies off the screen)\n", xErrors);
    return 0;
}
