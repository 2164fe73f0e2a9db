/* Starts a command and watches the X screen from outside for 3 s (or the
 * seconds in WATCH_SECONDS) after its start (longer if no content came by then), then ends the
 * command and prints the milliseconds from the start of the command to the first content and to the
 * last change of the screen: with a screen that fills in steps (a banner, then the list it was
 * loading), the moment it was complete.
 *
 * The screen is read through shared memory about every millisecond. A frame
 * counts as content when the screen (sampled on a grid of every 4th pixel)
 * holds at least MIN_COLOURS colours: a bare window, or one cleared to its
 * background, has one or two; the lesson screen has dozens. A change is any
 * change of the sampled pixels.
 *
 * It prints "FIRST_MS LAST_CHANGE_MS THREADS PEAK_MIB": the two times, the
 * command's thread count at its first content and its peak resident memory
 * over the whole watch.
 *
 * Usage: DISPLAY=:N first-frame [-v] COMMAND [ARG...]
 *   -v  print every change of the screen on the way (time, colours), and let
 *       the command's own output through (else it goes to /dev/null).
 * Build: cc -O2 first-frame.c -o first-frame -lX11 -lXext
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MIN_COLOURS = 8, STEP = 4, MAX_SECONDS = 20 };

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Distinct colours on the sample grid, counted up to a small cap. */
static int colours(XImage* image) {
    unsigned long seen[64];
    int count = 0;
    for (int y = 0; y < image->height; y += STEP) {
        for (int x = 0; x < image->width; x += STEP) {
            const unsigned long pixel = XGetPixel(image, x, y);
            int known = 0;
            for (int i = 0; i < count && !known; ++i) {
                known = seen[i] == pixel;
            }
            if (!known) {
                seen[count++] = pixel;
                if (count == 64) {
                    return count;
                }
            }
        }
    }
    return count;
}

/* A fingerprint of the sampled pixels (FNV-1a). */
static unsigned long long fingerprint(XImage* image) {
    unsigned long long hash = 14695981039346656037ull;
    for (int y = 0; y < image->height; y += STEP) {
        for (int x = 0; x < image->width; x += STEP) {
            hash = (hash ^ XGetPixel(image, x, y)) * 1099511628211ull;
        }
    }
    return hash;
}

/* A number from the command's /proc status, e.g. "Threads:"; -1 if not there. */
static long status_field(pid_t pid, const char* field) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* file = fopen(path, "r");
    long value = -1;
    while (file && fgets(line, sizeof line, file)) {
        if (strncmp(line, field, strlen(field)) == 0) {
            value = strtol(line + strlen(field), NULL, 10);
        }
    }
    if (file) {
        fclose(file);
    }
    return value;
}

/* Ends the command's process group: politely, then for sure. */
static void end_group(pid_t child) {
    kill(-child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, NULL, WNOHANG) != 0) {
            return;
        }
        usleep(10000);
    }
    kill(-child, SIGKILL);
    waitpid(child, NULL, 0);
}

int main(int argc, char** argv) {
    int verbose = argc > 1 && strcmp(argv[1], "-v") == 0;
    const char* watchSetting = getenv("WATCH_SECONDS");
    const double watch = watchSetting ? atof(watchSetting) : 3.0;
    char** command = argv + 1 + verbose;
    if (!*command) {
        fprintf(stderr, "usage: first-frame [-v] COMMAND [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display || !XShmQueryExtension(display)) {
        fprintf(stderr, "first-frame: no X display with shared memory\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    XShmSegmentInfo shm;
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                    DefaultDepth(display, screen), ZPixmap, NULL, &shm,
                                    DisplayWidth(display, screen), DisplayHeight(display, screen));
    shm.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * image->height, IPC_CREAT | 0600);
    shm.shmaddr = image->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(display, &shm);
    shmctl(shm.shmid, IPC_RMID, NULL);

    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);  /* its own group: what it starts ends with it */
        if (!verbose) { /* what it prints is not ours to show */
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
        }
        execvp(command[0], command);
        perror("first-frame: exec");
        _exit(127);
    }
    setpgid(child, child); /* whichever of the two runs first */
    int last = -1;
    unsigned long long shown = 0;
    double found = -1, changed = -1;
    long threads = -1, peakKiB = -1;
    for (;;) {
        XShmGetImage(display, root, image, 0, 0, AllPlanes);
        const double at = now_ms() - start;
        const int count = colours(image);
        const unsigned long long now = fingerprint(image);
        if (verbose && (count != last || now != shown)) {
            fprintf(stderr, "%8.1f ms  %d colours\n", at, count);
        }
        last = count;
        if (found < 0 && count >= MIN_COLOURS) {
            found = at;
            threads = status_field(child, "Threads:");
        }
        if (found >= 0 && now != shown) {
            changed = at;
        }
        shown = now;
        const long peak = status_field(child, "VmHWM:");
        peakKiB = peak > peakKiB ? peak : peakKiB;
        if ((found >= 0 && at >= watch * 1e3) || at >= MAX_SECONDS * 1e3 ||
            waitpid(child, NULL, WNOHANG) == child) {
            break;
        }
        usleep(500);
    }
    end_group(child);
    if (found < 0) {
        fprintf(stderr, "first-frame: no content on the screen\n");
        return 1;
    }
    printf("%.1f %.1f %ld %.1f\n", found, changed, threads, peakKiB / 1024.0);
    return 0;
}
