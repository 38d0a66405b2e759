/*
 * Hands the process arguments to runHost and returns its exit code.
 */
#include "host/host_main.h"

int main(int argc, char** argv) { return zelmora::host::runHost(argc, argv); }
