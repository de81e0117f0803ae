// The floor of a window's memory and start-up: an empty SDL window with an OpenGL ES 3.0
// context on the same driver as the game, cleared and shown for a number of frames. The
// benchmarks run it as a process beside rolvane and compare their peak memory and times.
//
//   rolvane_empty_window WIDTH HEIGHT FRAMES [FILE]
//
// With FILE, an empty file of that name appears once the first frame is shown.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    int width = argc > 1 ? std::atoi(argv[1]) : 540;
    int height = argc > 2 ? std::atoi(argv[2]) : 960;
    int frames = argc > 3 ? std::atoi(argv[3]) : 1;
    const char* shownFile = argc > 4 ? argv[4] : nullptr;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "rolvane_empty_window: %s\n", SDL_GetError());
        return 2;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "rolvane_empty_window: %s\n", SDL_GetError());
        return 2;
    }
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    for (int i = 0; i < frames; ++i) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        clearColor(0.75f, 0.9f, 0.95f, 1);
        clear(0x4000 | 0x100); // colour and depth
        SDL_GL_SwapWindow(window);
        if (i == 0 && shownFile) {
            if (FILE* file = std::fopen(shownFile, "w")) {
                std::fclose(file);
            }
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
