// The fixed-width integer names live with the platform layer, the lowest one.
#pragma once

#include "platform/types.h"
