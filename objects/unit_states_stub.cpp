// Unit state handlers not yet given their behaviour: they leave the unit as it is and end
// its step, so the handler loop does not spin into the runaway guard, which would turn the
// unit into a removed one.
#include "objects/handlers.h"
#include "world/loop.h"

