#include "app/App.h"

#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One heap for every thread: the start-up workers (scene reading, the GL driver, the
    // sound device) would each leave an arena of their own behind, about 1.2 MB in all, for
    // threads that allocate next to nothing once the game runs.
    mallopt(M_ARENA_MAX, 1);
#endif
    return rv::RunApp(argc, argv, std::cout, std::cerr);
}
