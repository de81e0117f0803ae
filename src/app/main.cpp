#include "app/App.h"

#include <iostream>

int main(int argc, char** argv) {
    return rv::RunApp(argc, argv, std::cout, std::cerr);
}
