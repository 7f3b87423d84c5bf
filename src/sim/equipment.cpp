#include "sim/equipment.h"
