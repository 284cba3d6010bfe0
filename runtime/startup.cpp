#include "runtime/startup.h"

int tov_main(int argc, char** argv) { return 0; }
