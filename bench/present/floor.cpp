// The floor the trainer's presentation is measured against: the least a
// program can do to show what the trainer shows while bubbles fly. One
// full-screen window titled like the trainer's and made as the trainer's
// window layer makes it; an 800 x 600 background and one alpha-blended
// sprite (256 x 256, or KVARLOP_FLOOR_SPRITE pixels across, 16 to 512) moved
// every 13.3 ms, drawn into an 800 x 600 frame that is scaled into the
// window's memory framebuffer and sent, as the trainer presents without a
// GPU. Until a key is pressed it stands still but for a caret blinking every
// 500 ms, as the title screen does; any key sets the sprite moving.
//
// As a careful hand-written program would, it redraws, scales and sends only
// the rectangle that changed: the sprite's old and new places, or the caret.
// Drawing and scaling are pixman's (SIMD; bilinear, sample centres aligned,
// edges clamped, as the trainer scales; a copy at 1:1). With
// KVARLOP_FLOOR_SCALE=sdl it draws and scales the whole frame with SDL's own
// blits instead.
#include "platform/sdl/x11_window_manager.h"

#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

const int kWidth = 800, kHeight = 600;

SDL_Surface* Background()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* p = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            p[y * (s->pitch / 4) + x] = 0xFF000000u | uint32_t(40 + y / 5) << 16 |
                                        uint32_t(90 + x / 8) << 8 | uint32_t(200 - y / 6);
    return s;
}

// A round sprite `size` pixels across; its colour multiplied by its alpha
// for pixman, straight for SDL's blits.
SDL_Surface* Sprite(int size, bool premultiplied)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* p = static_cast<uint32_t*>(s->pixels);
    const int r = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = x - r, dy = y - r, d2 = dx * dx + dy * dy;
            const uint32_t a = d2 < r * r ? uint32_t(60 + 150 * d2 / (r * r)) : 0;
            const auto c = [&](uint32_t v) { return premultiplied ? (v * a + 127) / 255 : v; };
            p[y * (s->pitch / 4) + x] = a << 24 | c(0xC0) << 16 | c(0xE0) << 8 | c(0xFF);
        }
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

pixman_image_t* ImageOf(SDL_Surface* s, pixman_format_code_t format)
{
    return pixman_image_create_bits(format, s->w, s->h, static_cast<uint32_t*>(s->pixels), s->pitch);
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b)
{
    if (a.w <= 0 || a.h <= 0) return b;
    SDL_Rect u;
    SDL_UnionRect(&a, &b, &u);
    return u;
}

// The frame's rectangle `r` drawn again: background, sprite over it, caret.
void Redraw(SDL_Surface* frame, pixman_image_t* frameImage, pixman_image_t* background,
            pixman_image_t* sprite, SDL_Rect r, const SDL_Rect& at, bool caret,
            const SDL_Rect& caretBox)
{
    const SDL_Rect all{0, 0, kWidth, kHeight};
    if (!SDL_IntersectRect(&r, &all, &r)) return;
    pixman_image_composite32(PIXMAN_OP_SRC, background, nullptr, frameImage, r.x, r.y, 0, 0, r.x,
                             r.y, r.w, r.h);
    SDL_Rect s;
    if (SDL_IntersectRect(&r, &at, &s))
        pixman_image_composite32(PIXMAN_OP_OVER, sprite, nullptr, frameImage, s.x - at.x,
                                 s.y - at.y, 0, 0, s.x, s.y, s.w, s.h);
    if (caret && SDL_IntersectRect(&r, &caretBox, &s))
        SDL_FillRect(frame, &s, 0xFFFFFFFFu);
}

// Scaling the frame into a box of the window's surface with pixman.
struct Scaler {
    SDL_Rect box{};

    void Prepare(pixman_image_t* frame, const SDL_Rect& into)
    {
        box = into;
        if (box.w == kWidth && box.h == kHeight) {
            pixman_image_set_transform(frame, nullptr);
            pixman_image_set_filter(frame, PIXMAN_FILTER_NEAREST, nullptr, 0);
            return;
        }
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kWidth) / box.w),
                                    pixman_double_to_fixed(double(kHeight) / box.h));
        pixman_image_set_transform(frame, &t);
        pixman_image_set_filter(frame, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(frame, PIXMAN_REPEAT_PAD);
    }

    // Scales the box pixels that read from the frame's rectangle `r`; gives
    // the window's rectangle they fill.
    SDL_Rect Scale(pixman_image_t* frame, pixman_image_t* out, const SDL_Rect& r)
    {
        int x0 = r.x, x1 = r.x + r.w, y0 = r.y, y1 = r.y + r.h;
        if (box.w != kWidth || box.h != kHeight) {
            // A bilinear sample reads the source pixels on either side of it.
            x0 = std::max(0, (r.x - 2) * box.w / kWidth);
            x1 = std::min(box.w, ((r.x + r.w + 2) * box.w + kWidth - 1) / kWidth);
            y0 = std::max(0, (r.y - 2) * box.h / kHeight);
            y1 = std::min(box.h, ((r.y + r.h + 2) * box.h + kHeight - 1) / kHeight);
        }
        if (x1 <= x0 || y1 <= y0) return SDL_Rect{0, 0, 0, 0};
        pixman_image_composite32(PIXMAN_OP_SRC, frame, nullptr, out, x0, y0, 0, 0, box.x + x0,
                                 box.y + y0, x1 - x0, y1 - y0);
        return SDL_Rect{box.x + x0, box.y + y0, x1 - x0, y1 - y0};
    }
};

// The window, made as the trainer's window layer makes a full-screen one:
// as large as the display the pointer is on, borderless, hidden until shown,
// a window manager (when one runs) asked before showing to show it full
// screen; text input on; the framebuffer in plain memory.
SDL_Window* MakeWindow(const char* title)
{
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    int px = 0, py = 0, display = 0;
    SDL_GetGlobalMouseState(&px, &py);
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0 && px >= b.x && px < b.x + b.w && py >= b.y &&
            py < b.y + b.h) {
            display = i;
            break;
        }
    }
    SDL_Rect bounds{0, 0, 0, 0};
    int x = SDL_WINDOWPOS_CENTERED_DISPLAY(display), y = x, w = kWidth, h = kHeight;
    if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        x = bounds.x, y = bounds.y, w = bounds.w, h = bounds.h;
    SDL_Window* window =
        SDL_CreateWindow(title, x, y, w, h, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (window == nullptr) return nullptr;
    SDL_StartTextInput();
    if (platform::WindowManagerRunning(window)) platform::MarkFullScreenBeforeShowing(window);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return window;
}

} // namespace

int main()
{
    SDL_Window* window = MakeWindow("Кварлоп (floor)");
    if (window == nullptr)
        return 1;
    const char* mode = std::getenv("KVARLOP_FLOOR_SCALE");
    const bool sdlScale = mode != nullptr && std::strcmp(mode, "sdl") == 0;
    const char* sized = std::getenv("KVARLOP_FLOOR_SPRITE");
    const int size = std::clamp(sized != nullptr ? std::atoi(sized) : 256, 16, 512);
    SDL_Surface* background = Background();
    SDL_Surface* sprite = Sprite(size, !sdlScale);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    pixman_image_t* backgroundImage = ImageOf(background, PIXMAN_x8r8g8b8);
    pixman_image_t* spriteImage = ImageOf(sprite, PIXMAN_a8r8g8b8);
    pixman_image_t* frameImage = ImageOf(frame, PIXMAN_x8r8g8b8);
    SDL_Surface* shown = nullptr; // the surface the scaler last filled whole
    pixman_image_t* shownImage = nullptr;
    Scaler scaler;
    const SDL_Rect caretBox{400, 280, 2, 40};
    bool moving = false, caret = true, running = true;
    float x = 0, y = 100, vx = 3.1f, vy = 1.7f;
    SDL_Rect at{0, 100, size, size};
    const Uint64 f = SDL_GetPerformanceFrequency();
    const Uint64 period = f * 40 / 3000; // 13.3 ms
    Uint64 due = SDL_GetPerformanceCounter();
    Uint32 blinkAt = SDL_GetTicks();
    bool draw = true; // the first frame at once
    while (running) {
        SDL_Event e;
        if (!draw) {
            const Sint64 left = Sint64(blinkAt) + 500 - Sint64(SDL_GetTicks());
            if (SDL_WaitEventTimeout(&e, moving ? 0 : int(std::max<Sint64>(0, left)))) {
                do {
                    if (e.type == SDL_QUIT)
                        running = false;
                    if (e.type == SDL_KEYDOWN)
                        moving = true;
                } while (SDL_PollEvent(&e));
            }
            if (!running)
                break;
            if (!moving && SDL_GetTicks() - blinkAt < 500)
                continue;
        }
        draw = false;
        SDL_Rect changed{0, 0, 0, 0};
        if (!moving) {
            blinkAt = SDL_GetTicks();
            caret = !caret;
            changed = caretBox;
        }
        if (moving) {
            x += vx, y += vy;
            if (x < 0 || x > kWidth - size)
                vx = -vx;
            if (y < 0 || y > kHeight - size)
                vy = -vy;
            const SDL_Rect next{int(x), int(y), size, size};
            changed = Union(Union(changed, at), next);
            at = next;
        }
        SDL_Surface* out = SDL_GetWindowSurface(window);
        if (out == nullptr)
            break;
        const float scale = std::min(out->w / float(kWidth), out->h / float(kHeight));
        SDL_Rect box{0, 0, int(kWidth * scale), int(kHeight * scale)};
        box.x = (out->w - box.w) / 2, box.y = (out->h - box.h) / 2;
        SDL_Rect sent = box;
        bool everything = false; // the black bars round the box too
        const bool own = !sdlScale && out->format->BytesPerPixel == 4 &&
                         out->format->Rmask == 0xFF0000 && out->format->Gmask == 0xFF00 &&
                         out->format->Bmask == 0xFF;
        if (own) {
            const bool whole = out != shown || box.w != scaler.box.w || box.h != scaler.box.h;
            const SDL_Rect all{0, 0, kWidth, kHeight};
            Redraw(frame, frameImage, backgroundImage, spriteImage, whole ? all : changed, at, caret,
                   caretBox);
            if (whole) {
                SDL_FillRect(out, nullptr, 0);
                if (shownImage != nullptr)
                    pixman_image_unref(shownImage);
                shownImage = ImageOf(out, PIXMAN_x8r8g8b8);
                scaler.Prepare(frameImage, box);
                shown = out;
                everything = true;
            }
            sent = scaler.Scale(frameImage, shownImage, whole ? all : changed);
        } else {
            SDL_BlitSurface(background, nullptr, frame, nullptr);
            SDL_BlitSurface(sprite, nullptr, frame, &at);
            if (caret) {
                SDL_Rect c = caretBox;
                SDL_FillRect(frame, &c, 0xFFFFFFFFu);
            }
            if (box.w == kWidth && box.h == kHeight)
                SDL_BlitSurface(frame, nullptr, out, &box);
            else
                SDL_BlitScaled(frame, nullptr, out, &box);
        }
        if (moving) {
            due += period;
            const Uint64 t = SDL_GetPerformanceCounter();
            if (t < due)
                SDL_Delay(Uint32((due - t) * 1000 / f));
            else if (t - due > period)
                due = t;
        }
        if (everything)
            SDL_UpdateWindowSurface(window);
        else if (sent.w > 0 && sent.h > 0)
            SDL_UpdateWindowSurfaceRects(window, &sent, 1);
    }
    if (shownImage != nullptr)
        pixman_image_unref(shownImage);
    pixman_image_unref(frameImage);
    pixman_image_unref(spriteImage);
    pixman_image_unref(backgroundImage);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(background);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
