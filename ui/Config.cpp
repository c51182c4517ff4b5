// The user's settings as fields.
#include "ui/Config.h"

Config theConfig;
