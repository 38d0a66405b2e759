#pragma once

namespace zelmora::host {

// The whole program: single instance, window, loop; returns the exit code.
int runHost(int argc, char** argv);

}  // namespace zelmora::host
