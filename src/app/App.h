#pragma once
// The rolvane executable: reads the command line, loads the scene and runs the frames.

#include <ostream>

namespace rv {

int RunApp(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace rv
