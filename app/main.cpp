/*
 * Passes the command line to tov_main, whose result becomes the exit status.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return tov_main(argc, argv); }
