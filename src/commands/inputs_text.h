#pragma once
// The design inputs as the text outputs of the commands state them.

#include <string>

#include "design/design_inputs.h"

// "class B  ws 1.7 W/kg  Ks 0.93  B 1.1 T  correction 1": the inputs as held.
std::string designInputsText(const DesignInputs& inputs);
