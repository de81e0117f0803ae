#pragma once
// Marks a physical ball other than the player's: a hole it enters first is lost to the player.

#include "platform/core/Component.h"

namespace rv {

class DangerousBall : public Component {};

} // namespace rv
