#include "commands/inputs_text.h"

#include "common/number_format.h"

std::string designInputsText(const DesignInputs& inputs) {
    std::string line = "class ";
    line += inputs.insulationClass.letter;
    line += "  ws " + shortestDecimal(inputs.ws) + " W/kg";
    line += "  Ks " + shortestDecimal(inputs.Ks);
    line += "  B " + shortestDecimal(inputs.B) + " T";
    line += "  correction " + shortestDecimal(inputs.densityCorrection);
    return line;
}
