#pragma once
// The rolvane executable: reads the command line, loads the scene and runs the frames.

#include <functional>
#include <ostream>

namespace rv {

class TypeRegistry;

// `extraTypes` registers more types after the game's (tests add their recorders).
int RunApp(int argc, char** argv, std::ostream& out, std::ostream& err,
           const std::function<void(TypeRegistry&)>& extraTypes = {});

} // namespace rv
