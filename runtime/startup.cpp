/*
 * Defines the shared settings object, starting from its member defaults.
 */
#include "runtime/startup.h"

tov_startup_settings g_startup;
