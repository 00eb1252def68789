/*
 * Holds the one settings block, all zero until something fills it.
 */
#include "engine/settings.h"

SetupBlock gSetup;
