/* Preloaded into a program under measurement: counts the frames it presents
 * where it presents them, its calls of SDL_UpdateWindowSurface,
 * SDL_UpdateWindowSurfaceRects and SDL_RenderPresent, into the file named by
 * KVARLOP_PRESENT_COUNT (made by the measuring script, which reads it while
 * the program runs). The file holds, as little-endian 64-bit words:
 *
 *   [0] presents so far
 *   [1] pixels presented so far (the area of the rectangles sent; a whole
 *       window's area for the calls that send it all)
 *   [2] the size of the ring that follows (KVARLOP_PRESENT_RING)
 *   [3 ...] the CLOCK_MONOTONIC time, in nanoseconds, of present n at
 *       index n modulo the ring's size, written before the count moves on
 *
 * Counted here rather than from the X server's damage reports, which merge
 * presents that come closer together than they are read. A call SDL makes
 * of another of these from inside the first is one present. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#define KVARLOP_PRESENT_RING 65536

static volatile uint64_t* shared;
static __thread int inside;

__attribute__((constructor)) static void Open(void)
{
    const char* name = getenv("KVARLOP_PRESENT_COUNT");
    int fd = name ? open(name, O_RDWR) : -1;
    if (fd < 0) return;
    const size_t bytes = (3 + KVARLOP_PRESENT_RING) * sizeof(uint64_t);
    void* p = ftruncate(fd, (off_t)bytes) == 0
                  ? mmap(NULL, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
    close(fd);
    if (p == MAP_FAILED) return;
    shared = (volatile uint64_t*)p;
    shared[2] = KVARLOP_PRESENT_RING;
}

static void Count(uint64_t pixels)
{
    if (!shared) return;
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    const uint64_t n = __atomic_load_n(&shared[0], __ATOMIC_RELAXED);
    shared[3 + n % KVARLOP_PRESENT_RING] = (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
    __atomic_fetch_add(&shared[1], pixels, __ATOMIC_RELAXED);
    __atomic_store_n(&shared[0], n + 1, __ATOMIC_RELEASE);
}

static void* Next(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) abort();
    return f;
}

static uint64_t WindowArea(SDL_Window* window)
{
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    return w > 0 && h > 0 ? (uint64_t)w * (uint64_t)h : 0;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count)
{
    static int (*real)(SDL_Window*, const SDL_Rect*, int);
    if (!real) real = (int (*)(SDL_Window*, const SDL_Rect*, int))Next(__func__);
    ++inside;
    const int result = real(window, rects, count);
    --inside;
    if (result == 0 && !inside) {
        uint64_t pixels = 0;
        for (int i = 0; rects && i < count; ++i)
            if (rects[i].w > 0 && rects[i].h > 0) pixels += (uint64_t)rects[i].w * (uint64_t)rects[i].h;
        Count(pixels);
    }
    return result;
}

int SDL_UpdateWindowSurface(SDL_Window* window)
{
    static int (*real)(SDL_Window*);
    if (!real) real = (int (*)(SDL_Window*))Next(__func__);
    ++inside;
    const int result = real(window);
    --inside;
    if (result == 0 && !inside) Count(WindowArea(window));
    return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer)
{
    static void (*real)(SDL_Renderer*);
    if (!real) real = (void (*)(SDL_Renderer*))Next(__func__);
    ++inside;
    real(renderer);
    --inside;
    if (!inside) Count(WindowArea(SDL_RenderGetWindow(renderer)));
}
